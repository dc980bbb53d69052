// The help files shipped beside the executable: the language help has a
// topic for every name a script writes, and the editor help covers its keys.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plot/helpfile.h"
#include "script/builtin_table.h"
#include "support/run_program.h"

namespace {

using kurvo::test::readFile;

// The closing slash matters, because file names are appended to this directly and HelpFile::open
// gets it as a prefix.
const std::string runtimeDir = std::string(KURVO_RUNTIME_DIR) + "/";

// Each of these needs a topic with a "Default:" line. LINESTYLE, LINEWIDTH and SYMMULT are also in
// constantNames, so one topic has to serve both uses.
const char* const optionNames[] = {
    "AXESCLIP", "AXESTYPE",    "CURSYMBOL",   "FILLRULE",   "FLATNESS",  "FONT",       "FONTASPECT",
    "FONTDIR",  "FONTMULT",    "FONTSPACE",   "FONTWIDTH",  "LABELMARG", "LINECAP",    "LINECOLOUR",
    "LINEJOIN", "LINESTYLE",   "LINEWIDTH",   "MITERLIMIT", "PAGEROT",   "PATTOFF",    "PLOTTYPE",
    "SCALEALL", "SCRIPTSCALE", "SCRIPTSHIFT", "SYMMULT",    "TICKLMARG", "TICKLENGTH", "XMULT",
    "XRANGE",   "XSHIFT",      "YMULT",       "YRANGE",     "YSHIFT",
};

// The constants menu's words and the side, axes and direction words of the
// built-ins' argument lists, as scripts write them.
const char* const constantNames[] = {
    "ARROW",     "BEVELJOIN",  "BLACK",     "BLUE",    "BROWN",     "BUTTCAP",   "CENTER",
    "CIRCLE",    "COMPLEX",    "CROSS",     "CYAN",    "DASHED",    "DIAMOND",   "DOTDASH",
    "DOTTED",    "EVENODD",    "GREEN",     "INVINV",  "INVIS",     "INVX",      "INVY",
    "INVXLOGY",  "LEFT",       "LINEAR",    "LINES",   "LINESTYLE", "LINEWIDTH", "LOGLOG",
    "LOGX",      "LOGXINVY",   "LOGY",      "LOWER",   "MAGENTA",   "MITERJOIN", "MULT",
    "NONZWIND",  "NORMALTEXT", "OARROW",    "OCIRCLE", "ODIAMOND",  "OFF",       "ON",
    "OSQUARE",   "OSTAR",      "OTRIANGLE", "PLUS",    "PROJCAP",   "RED",       "RIGHT",
    "ROUNDCAP",  "ROUNDJOIN",  "SIMPLEX",   "SOLID",   "SQUARE",    "STAR",      "SYMBOLS",
    "SYM_LINES", "SYMMULT",    "TRIANGLE",  "UPPER",   "WHITE",     "XAXES",     "XYAXES",
    "XCENTER",   "XVALS",      "YAXES",     "YCENTER", "YVALS",     "TOP",       "BOTTOM",
};

const char* const keywordNames[] = {"break",  "case",   "char",   "continue", "default", "do",
                                    "double", "else",   "float",  "for",      "if",      "int",
                                    "main",   "return", "switch", "while"};

// Splits at newlines and drops them. Blank lines stay as empty strings, but a final newline adds
// no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LanguageHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs on a help file that did
    // not open.
    ASSERT_EQ(help.open(runtimeDir, kurvo::kHelpTopicLimit, message), 0) << message;
  }

  // The topic's text lines; fails the test when there is none.
  std::vector<std::string> topic(const std::string& name) {
    int index = help.lookup(name.c_str(), message);
    // ASSERT_GE cannot be used in a function that returns a value. The check therefore only
    // records the failure, and the index is tested again before it is used.
    EXPECT_GE(index, 0) << "no topic " << name;
    std::vector<std::string> lines;
    if (index >= 0) {
      EXPECT_TRUE(help.topicLines(index, lines, message)) << message;
    }
    // Empty when the topic is missing, so callers that index the result must check that first.
    return lines;
  }

  kurvo::HelpFile help;
  kurvo::Message message;
};

// Searching backwards from position 0 can match only at the start of the line, so an indented
// "Example:" does not count.
bool holdsLineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const auto& line : lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

TEST_F(LanguageHelp, EveryBuiltinHasATopicWithArgumentsErrorsAndAnExample) {
  for (int i = 0; i < kurvo::kBuiltinCount; ++i) {
    // The names come from the interpreter's own table, so a built-in added there without a help
    // topic fails this test.
    const std::string name = kurvo::builtinTable[i].name;
    std::vector<std::string> lines = topic(name);
    // Guards lines[0] below. Being fatal, it also ends the loop, and the built-ins after the first
    // empty topic go unchecked.
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_EQ(lines[0].rfind(name, 0), 0u) << name << " starts with its synopsis";
    // Each heading must open a line of its own; their order is not checked.
    for (const char* part : {"Arguments:", "Result:", "Errors:", "Example:"})
      EXPECT_TRUE(holdsLineStarting(lines, part)) << name << " lacks " << part;
  }
}

TEST_F(LanguageHelp, EveryOptionKeywordAndConstantHasATopic) {
  // Only options must state a default. For keywords and constants a topic with some text is
  // enough.
  for (const char* name : optionNames)
    EXPECT_TRUE(holdsLineStarting(topic(name), "Default:")) << name;
  for (const char* name : keywordNames) EXPECT_FALSE(topic(name).empty()) << name;
  for (const char* name : constantNames) EXPECT_FALSE(topic(name).empty()) << name;
  for (const char* name : {"general", "product_info", "define", "include"})
    EXPECT_FALSE(topic(name).empty()) << name;
}

TEST_F(LanguageHelp, ProductInfoNamesTheVersionAndTheHersheyFonts) {
  std::string text;
  // Lines are joined with a newline, so each phrase searched for below must stand on a single line
  // of the topic.
  for (const auto& line : topic("product_info")) text += line + "\n";
  // The version is written out here, so this line and the help topic must change together.
  EXPECT_NE(text.find("Kurvo v1.2.2"), std::string::npos);
  EXPECT_NE(text.find("Dr. A. V. Hershey"), std::string::npos);
  EXPECT_NE(text.find("National Bureau of Standards"), std::string::npos);
  EXPECT_NE(text.find("James Hurt"), std::string::npos);
}

// Works on the raw text, because the reader hides these mistakes: it drops topics beyond its
// limit, cuts long names and finds just the first of two equal names.
TEST(HelpFiles, LinesFitTheReaderAndTopicsTheTable) {
  std::set<std::string> names;
  int topics = 0;
  const auto lines = linesOf(readFile(runtimeDir + kurvo::kHelpFileName));
  for (size_t i = 0; i < lines.size(); ++i) {
    // The reader counts a long line as several pieces, which would make a topic run on into the
    // heading after it.
    EXPECT_LE(lines[i].size(), 78u) << "line " << i + 1;
    EXPECT_EQ(lines[i].find('\t'), std::string::npos) << "line " << i + 1;
    if (lines[i].rfind("<", 0) != 0) continue;
    ++topics;
    // The last bracket ends the name, as in the reader: "<a>b>" names the topic "a>b". For
    // "<moveto>" the bracket is at 7, and the six characters from 1 are the name.
    size_t close = lines[i].rfind('>');
    ASSERT_NE(close, std::string::npos) << lines[i];
    std::string name = lines[i].substr(1, close - 1);
    EXPECT_LE(name.size(), kurvo::kHelpNameLength) << name;
    // insert reports false for a name already in the set; lookup would never reach that second
    // topic.
    EXPECT_TRUE(names.insert(name).second) << "topic " << name << " twice";
  }
  EXPECT_LE(topics, kurvo::kHelpTopicLimit);
}

// The codes of a key token: two characters each.
std::vector<std::string> codesOf(const std::string& token) {
  std::vector<std::string> codes;
  // Stops before an unpaired last character: "#.#0" gives "#." and "#0", while "#.#" gives just
  // "#.". The caller reports odd lengths itself.
  for (size_t i = 0; i + 1 < token.size(); i += 2) codes.push_back(token.substr(i, 2));
  return codes;
}

// An entry line is a token of one or more key codes, spaces, then a description; lines whose first
// visible character is '*' carry no keys. The codes found are gathered and then compared with the
// command list.
TEST(HelpFiles, EditorHelpCoversTheCommandTable) {
  // The characters a key code may begin with. The second character of a code is not checked.
  const std::set<char> classes = {'_', '^', '#', '$', '%', '&'};
  std::set<std::string> listed;
  for (const auto& line : linesOf(readFile(runtimeDir + "kuedit.hlp"))) {
    EXPECT_LE(line.size(), 78u) << line;
    size_t start = line.find_first_not_of(' ');
    ASSERT_NE(start, std::string::npos) << "a blank line reads as an empty key token";
    // Comes after the width check, so these lines must fit in 78 characters too.
    if (line[start] == '*') continue;
    size_t end = line.find(' ', start);
    ASSERT_NE(end, std::string::npos) << line;
    std::string token = line.substr(start, end - start);
    EXPECT_EQ(token.size() % 2, 0u) << line;
    for (const auto& code : codesOf(token)) {
      EXPECT_TRUE(classes.count(code[0])) << line;
      listed.insert(code);
    }
    // The description's length runs to the end of the line, trailing spaces included.
    size_t description = line.find_first_not_of(' ', end);
    ASSERT_NE(description, std::string::npos) << line;
    EXPECT_LE(line.size() - description, 40u) << line;
  }
  // Codes the help must list. The check goes one way: a code in the help that is missing here is
  // not reported.
  const char* const commands[] = {
      "#.", "#0", "#1", "#2", "#8", "#3", "#9", "#4", "#6", "#5",  "#7", "#N", "#P", "#Q", "#S",
      "#R", "#X", "#T", "#V", "#U", "#u", "#W", "#Y", "#p", "#q",  "#w", "#s", "#y", "#t", "#v",
      "#x", "#r", "%A", "%B", "%C", "%D", "%E", "%F", "%H", "%J",  "%L", "%M", "%N", "%O", "%P",
      "%Q", "%R", "%S", "%T", "&M", "%U", "%V", "%W", "%X", "&O",  "%Y", "%Z", "&@", "&A", "&B",
      "&C", "&D", "&E", "&I", "&F", "&G", "&J", "&K", "&L", "&P",  "&Q", "&R", "^!", "^?", "^X",
      "^A", "^B", "^C", "^D", "^E", "^F", "^G", "^H", "^I", "^J",  "^K", "^L", "^M", "^N", "^P",
      "^Q", "^R", "^U", "^S", "^T", "^V", "^W", "^Z", "^[", "^\\", "^]", "^^", "^_", "^`", "$1",
  };
  for (const char* code : commands) EXPECT_TRUE(listed.count(code)) << "no line for " << code;
}

}  // namespace
