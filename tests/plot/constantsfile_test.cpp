// kurvo.h, the include file beside the executable that names the option codes
// and keyword values for scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using kurvo::test::readFile;

struct Definitions {
  std::map<std::string, std::string> values;  // name -> replacement text
  std::vector<std::string> faults;            // lines the preprocessor would misread
};

bool isUpperName(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isupper(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

// Every line is blank, a "//" comment line, or "#define NAME REPLACEMENT"
// starting in column 0, each name defined once.  The replacement is the rest
// of the line, so a "//" comment or trailing blanks after it would join it.
Definitions readDefinitions() {
  Definitions d;
  std::istringstream in(readFile(std::string(KURVO_RUNTIME_DIR) + "/kurvo.h"));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string where = "line " + std::to_string(number) + ": " + line;
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::istringstream words(line);
    std::string directive, name, rest;
    words >> directive >> name;
    std::getline(words >> std::ws, rest);
    bool sound = directive == "#define" && isUpperName(name) && !rest.empty() &&
                 rest.find("//") == std::string::npos &&
                 !std::isspace(static_cast<unsigned char>(line.back()));
    if (!sound || !d.values.emplace(name, rest).second) d.faults.push_back(where);
  }
  return d;
}

TEST(ConstantsFile, EveryLineIsADefinitionTheScriptPreprocessorReads) {
  Definitions d = readDefinitions();
  EXPECT_TRUE(d.faults.empty()) << d.faults.front();
  EXPECT_FALSE(d.values.empty());
}

// The option codes of set and get, by code.
TEST(ConstantsFile, DefinesEveryOptionWithItsCode) {
  const char* options[] = {"AXESCLIP",  "AXESTYPE",   "CURSYMBOL",   "FILLRULE",    "FLATNESS",
                           "FONT",      "FONTASPECT", "FONTDIR",     "FONTMULT",    "FONTSPACE",
                           "FONTWIDTH", "LABELMARG",  "LINECAP",     "LINECOLOUR",  "LINEJOIN",
                           "LINESTYLE", "LINEWIDTH",  "MITERLIMIT",  "PAGEROT",     "PATTOFF",
                           "PLOTTYPE",  "SCALEALL",   "SCRIPTSCALE", "SCRIPTSHIFT", "SYMMULT",
                           "TICKLMARG", "TICKLENGTH", "XMULT",       "XRANGE",      "XSHIFT",
                           "YMULT",     "YRANGE",     "YSHIFT"};
  Definitions d = readDefinitions();
  for (int code = 0; code < 33; ++code)
    EXPECT_EQ(d.values[options[code]], std::to_string(code)) << options[code];
}

// The keyword values of the options, the words of the built-ins' argument
// lists, and the rest of the constants menu.
TEST(ConstantsFile, DefinesEveryKeywordWithItsValue) {
  const std::map<std::string, int> keywords = {
      {"OFF", 0},         {"ON", 1},       {"LINEAR", 0x11}, {"LOGX", 0x12},   {"LOGY", 0x21},
      {"LOGLOG", 0x22},   {"INVX", 0x14},  {"INVY", 0x41},   {"INVINV", 0x44}, {"INVXLOGY", 0x24},
      {"LOGXINVY", 0x42}, {"OCIRCLE", 0},  {"OSQUARE", 1},   {"OTRIANGLE", 2}, {"ODIAMOND", 3},
      {"OSTAR", 4},       {"OARROW", 5},   {"PLUS", 6},      {"CROSS", 7},     {"MULT", 8},
      {"CIRCLE", 9},      {"SQUARE", 10},  {"TRIANGLE", 11}, {"DIAMOND", 12},  {"STAR", 13},
      {"ARROW", 14},      {"NONZWIND", 0}, {"EVENODD", 1},   {"SIMPLEX", 0},   {"COMPLEX", 1},
      {"BUTTCAP", 0},     {"ROUNDCAP", 1}, {"PROJCAP", 2},   {"INVIS", -1},    {"BLACK", 0},
      {"BLUE", 1},        {"GREEN", 2},    {"CYAN", 3},      {"RED", 4},       {"MAGENTA", 5},
      {"BROWN", 6},       {"WHITE", 7},    {"MITERJOIN", 3}, {"ROUNDJOIN", 4}, {"BEVELJOIN", 5},
      {"LINES", 0},       {"SYMBOLS", 1},  {"SYM_LINES", 2}, {"SOLID", 0},     {"BOTTOM", 0},
      {"LEFT", 1},        {"TOP", 2},      {"RIGHT", 3},     {"XAXES", 4},     {"YAXES", 5},
      {"XYAXES", 6},      {"XVALS", 0},    {"YVALS", 1},     {"CENTER", 4},    {"LINESTYLE", 15},
      {"LINEWIDTH", 16},  {"SYMMULT", 24}};
  Definitions d = readDefinitions();
  for (const auto& [name, value] : keywords) {
    ASSERT_TRUE(d.values.count(name)) << name;
    EXPECT_EQ(d.values[name], std::to_string(value)) << name;
  }
  // The constants menu offers these too; they must expand to something.
  for (const char* name :
       {"DASHED", "DOTTED", "DOTDASH", "LOWER", "UPPER", "NORMALTEXT", "XCENTER", "YCENTER"})
    EXPECT_TRUE(d.values.count(name)) << name;
}

// set(LINESTYLE, DASHED) must read as a list of dash elements: numbers
// separated by commas, at most 32, not all 0 (that would be solid), and each
// style its own pattern.
TEST(ConstantsFile, DashStylesExpandToDashLists) {
  Definitions d = readDefinitions();
  std::set<std::vector<double>> patterns;
  for (const char* name : {"DASHED", "DOTTED", "DOTDASH"}) {
    std::vector<double> elements;
    std::istringstream list(d.values[name]);
    for (std::string item; std::getline(list, item, ',');) {
      size_t used = 0;
      double v = -1;
      try {
        v = std::stod(item, &used);
      } catch (const std::exception&) {
      }
      EXPECT_TRUE(v >= 0 && item.find_first_not_of(' ', used) == std::string::npos)
          << name << ": " << item;
      elements.push_back(v);
    }
    EXPECT_GE(elements.size(), 2u) << name;
    EXPECT_LE(elements.size(), 32u) << name;
    EXPECT_GT(*std::max_element(elements.begin(), elements.end()), 0) << name;
    EXPECT_TRUE(patterns.insert(elements).second) << name << " repeats another style";
  }
}

// The words no built-in gives a meaning must not pass for any other constant.
TEST(ConstantsFile, ReservedWordsCannotBeMistakenForOthers) {
  const std::set<std::string> reserved = {"LOWER", "UPPER", "NORMALTEXT", "XCENTER", "YCENTER"};
  Definitions d = readDefinitions();
  std::set<std::string> others, seen;
  for (const auto& [name, value] : d.values)
    if (!reserved.count(name)) others.insert(value);
  for (const auto& name : reserved) {
    const std::string& value = d.values[name];
    EXPECT_FALSE(others.count(value)) << name << " = " << value;
    EXPECT_TRUE(seen.insert(value).second) << name << " = " << value;
    // Beyond every keyword argument and keyword option range (-1 .. 0x44).
    EXPECT_GT(std::atoi(value.c_str()), 0x44) << name;
  }
}

}  // namespace
