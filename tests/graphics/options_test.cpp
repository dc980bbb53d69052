// The drawing options: set and get agree for every option, the stored
// forms, the dash slots and the errors.
#include "graphics/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "graphics/items.h"
#include "graphics/option_names.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using test::nodesOf;

class OptionsTest : public test::EngineTest {
 protected:
  // get's text, and its number as print shows it.
  struct Got {
    std::string text;
    std::string number;
  };
  // The script prints three times: the buffer before get, the buffer after get has filled it, and
  // the number get returns. Entry 0 therefore only shows what was in the buffer beforehand, and
  // the result is taken from entries 1 and 2.
  Got get(const std::string& setting, const char* option) {
    std::string body = "char buf[80];\n" + setting + "\nputs(buf); get(" + option +
                       ", buf); puts(buf); print(get(" + option + "));";
    EXPECT_EQ(runMain(body), 0) << body;
    // A script that stopped early has printed less. Returning empty texts avoids indexing past the
    // end and still lets the caller's comparisons fail.
    if (printed.size() != 3) return {};
    return {printed[1], printed[2]};
  }
  // Whether get returns an int (abs accepts only ints).
  bool returnsInt(const std::string& setting, const char* option) {
    // An error in the setting itself would also give false. The table test runs the same setting
    // through get first, which expects it to succeed.
    return runMain(setting + "\nabs(get(" + option + "));") == 0;
  }
};

struct OptionCase {
  // Script text run before the option is read. When it is empty, the row shows the value the
  // option has without any set.
  const char* setting;
  const char* option;
  const char* text;
  const char* number;
  // The type can depend on the value and not just on the option: LINEWIDTH set to 0 comes back as
  // an int, set to 0.1 it does not.
  bool isInt;
};

TEST_F(OptionsTest, SetAndGetAgreeForEveryOption) {
  // Options holding more than one number have no single value to return, so LINESTYLE, XRANGE and
  // YRANGE give the int 0 and show their contents only in the text. The dash text has a space
  // after each element, the last one included, which is why "0.3 0.15 " ends in a blank.
  const OptionCase table[] = {
      {"", "AXESCLIP", "off", "0", true},
      {"set(AXESCLIP, ON);", "AXESCLIP", "on", "1", true},
      {"", "AXESTYPE", "linear", "17", true},
      {"set(AXESTYPE, LOGXINVY);", "AXESTYPE", "logxinvy", "66", true},
      {"set(AXESTYPE, 19);", "AXESTYPE", "19", "19", true},  // a code without a keyword
      {"", "CURSYMBOL", "circle", "9", true},
      {"set(CURSYMBOL, ARROW);", "CURSYMBOL", "arrow", "14", true},
      {"set(FILLRULE, EVENODD);", "FILLRULE", "evenodd", "1", true},
      {"set(FLATNESS, 3);", "FLATNESS", "3", "3", true},
      {"set(FONT, COMPLEX);", "FONT", "complex", "1", true},
      {"set(FONTASPECT, 1.5);", "FONTASPECT", "1.5", "1.5", false},
      {"set(FONTDIR, 30);", "FONTDIR", "30", "30", false},
      {"", "FONTMULT", "1", "1", false},
      {"set(FONTMULT, 2);", "FONTMULT", "2", "2", false},
      {"set(FONTSPACE, 0.25);", "FONTSPACE", "0.25", "0.25", false},
      {"", "FONTWIDTH", "0.7", "0.7", false},
      {"set(FONTWIDTH, 0.5);", "FONTWIDTH", "0.5", "0.5", false},
      {"", "LABELMARG", "0", "0", true},
      {"set(LABELMARG, 0.2);", "LABELMARG", "0.2", "0.2", false},
      {"set(LINECAP, PROJCAP);", "LINECAP", "projcap", "2", true},
      {"set(LINECOLOUR, INVIS);", "LINECOLOUR", "invis", "-1", true},
      {"set(LINECOLOUR, BROWN);", "LINECOLOUR", "brown", "6", true},
      {"set(LINEJOIN, BEVELJOIN);", "LINEJOIN", "beveljoin", "5", true},
      {"", "LINESTYLE", "SOLID", "0", true},
      {"set(LINESTYLE, 0.3, 0.15);", "LINESTYLE", "0.3 0.15 ", "0", true},
      {"set(LINESTYLE, 0.3, 0.15); set(LINESTYLE, 0);", "LINESTYLE", "SOLID", "0", true},
      {"set(LINEWIDTH, 0);", "LINEWIDTH", "0", "0", true},
      {"set(LINEWIDTH, 0.1);", "LINEWIDTH", "0.1", "0.1", false},
      {"set(MITERLIMIT, 4);", "MITERLIMIT", "4", "4", false},
      {"set(PAGEROT, ON);", "PAGEROT", "on", "1", true},
      {"set(PLOTTYPE, SYM_LINES);", "PLOTTYPE", "sym_lines", "2", true},
      {"set(SCALEALL, ON);", "SCALEALL", "on", "1", true},
      {"set(SCRIPTSCALE, 0.3);", "SCRIPTSCALE", "0.3", "0.3", false},
      {"set(SCRIPTSHIFT, 0.1);", "SCRIPTSHIFT", "0.1", "0.1", false},
      {"set(SYMMULT, 1.5);", "SYMMULT", "1.5", "1.5", false},
      {"set(TICKLMARG, 0.4);", "TICKLMARG", "0.4", "0.4", false},
      {"", "TICKLENGTH", "0.3", "0.3", false},
      {"set(XMULT, 2);", "XMULT", "2", "2", false},
      {"set(XSHIFT, -1);", "XSHIFT", "-1", "-1", false},
      {"set(YMULT, 3);", "YMULT", "3", "3", false},
      {"set(YSHIFT, 0.5);", "YSHIFT", "0.5", "0.5", false},
      {"", "XRANGE", "-1e+307 , 1e+307", "0", true},
      {"set(XRANGE, 1, 2.5);", "XRANGE", "1 , 2.5", "0", true},
      {"set(YRANGE, -3, 4);", "YRANGE", "-3 , 4", "0", true},
  };
  for (const OptionCase& c : table) {
    Got got = get(c.setting, c.option);
    EXPECT_EQ(got.text, c.text) << c.setting << " " << c.option;
    EXPECT_EQ(got.number, c.number) << c.setting << " " << c.option;
    EXPECT_EQ(returnsInt(c.setting, c.option), c.isInt) << c.setting << " " << c.option;
  }
}

TEST_F(OptionsTest, StoredForms) {
  ASSERT_EQ(runMain("set(FONTDIR, 30); set(LABELMARG, 0.2); set(FONTWIDTH, 0.5);"
                    " set(FONTMULT, 3);"),
            0);
  // The direction is stored with its sign turned, although get reports 30 for the same setting.
  EXPECT_EQ(currentState.fontDir, -30);
  // The margin is stored with 0.5 added: 0.2 becomes 0.7. Code that reads the field directly has
  // to allow for this offset.
  EXPECT_DOUBLE_EQ(currentState.labelMarg, 0.7);
  // 0.75 is half the width, 0.25, times the multiplier 3, the same scale that the matrix elements
  // below carry.
  EXPECT_DOUBLE_EQ(currentState.fontSize, 0.75);
  // fontwidth sets the diagonal turned by the stored direction; fontmult scales it.
  double c = std::cos(-30.0 / 360 * 2 * 3.14159), s = std::sin(-30.0 / 360 * 2 * 3.14159);
  // With a cosine of about 0.866 and a sine of about -0.5, a is near 0.65 and b near 0.375. The
  // angle above must use the short 3.14159: a more exact pi would shift these products by around
  // 1e-7, far beyond the tolerance of 1e-12.
  EXPECT_NEAR(currentState.textMatrix.a, 0.25 * c * 3, 1e-12);
  EXPECT_NEAR(currentState.textMatrix.b, -0.25 * s * 3, 1e-12);

  ASSERT_EQ(runMain("set(SYMMULT, 0.1); set(SCRIPTSCALE, 0.1); set(SCRIPTSHIFT, 0.2);"), 0);
  // The value has passed through a float before being kept, so it equals 0.1f widened to double
  // and not the double 0.1. The exact comparison depends on that, here and in the next two checks.
  EXPECT_EQ(currentState.symMult, double(0.1f));
  EXPECT_EQ(currentState.scriptScale, 0.1f);
  EXPECT_EQ(currentState.scriptShift, 0.2f);
}

TEST_F(OptionsTest, PagerotTurnsThePageOnce) {
  // The second ON must change nothing. Two quarter turns would make a half turn, and c would then
  // be near 0 instead of -1.
  ASSERT_EQ(runMain("set(PAGEROT, ON); set(PAGEROT, ON);"), 0);
  Matrix once = currentState.ctm;
  EXPECT_NEAR(once.c, -1, 1e-5);
  EXPECT_NEAR(once.tx, 20, 1e-4);
  // With c = -1 and tx = 20, the x of this point is -20 + 20 = 0, and its y is the old x, 26. The
  // far landscape corner thus lands on the edge of the upright page.
  PagePoint corner = applyMatrix(once, {26, 20});  // the landscape corner
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 26, 1e-3);
  ASSERT_EQ(runMain("set(PAGEROT, ON); set(PAGEROT, OFF);"), 0);
  EXPECT_NEAR(currentState.ctm.a, 1, 1e-9);
  EXPECT_NEAR(currentState.ctm.tx, 0, 1e-9);
  EXPECT_NEAR(currentState.ctm.ty, 0, 1e-9);
  // Compared exactly, unlike the matrix: turning on and off again must leave no remainder in the
  // sum.
  EXPECT_EQ(currentState.rotationSum, 0);
}

TEST_F(OptionsTest, DashSlotsAreReusedAndLastForTheProgram) {
  ASSERT_EQ(runMain("set(LINESTYLE, 0.2, 0.1);"), 0);
  EXPECT_EQ(currentState.lineStyle, 1);
  // The first pattern is found again in slot 1, although an earlier run stored it; the new
  // one-element pattern then takes slot 2.
  ASSERT_EQ(runMain("set(LINESTYLE, 0.2, 0.1); set(LINESTYLE, 0.2);"), 0);
  EXPECT_EQ(currentState.lineStyle, 2);
  ASSERT_EQ(runMain("set(LINESTYLE, 0.2, 0.1);"), 0);
  EXPECT_EQ(currentState.lineStyle, 1);
  // Every change is marked in the path.
  auto path = nodesOf(currentState.path);
  // One node, although the run before set two patterns: the path holds the marks of the latest run
  // alone, whereas the dash slots outlive it.
  ASSERT_EQ(path.size(), 1u);
  auto* option = dynamic_cast<OptionItem*>(path[0]->item);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->option, OPT_LINESTYLE);
  // The mark carries the slot number, not the dash lengths.
  EXPECT_EQ(option->value, 1);

  // Slots 1 and 2 are taken; seven more fit, the tenth pattern fails, in a later run too.
  ASSERT_EQ(runMain("int i;\nfor (i = 1; i <= 7; i++) set(LINESTYLE, i, 1);"), 0);
  // The loop's patterns, 1 1 up to 7 1, differ from the two stored before, so 2 + 7 = 9 slots are
  // in use.
  EXPECT_EQ(runMain("set(LINESTYLE, 0.5, 0.5);"), ERR_OUT_OF_RESOURCE);
  // Looking for an equal pattern has to come before asking for a free slot, or this run would fail
  // on the full table.
  EXPECT_EQ(runMain("set(LINESTYLE, 0.2);"), 0);  // an old pattern is still found
  EXPECT_EQ(currentState.lineStyle, 2);
}

TEST_F(OptionsTest, DashListsThatAreNotPatternsAreRefused) {
  EXPECT_EQ(runMain("set(LINESTYLE, 1, -1);"), ERR_OUT_OF_RANGE);
  // The sum of these elements is positive, so the negative element itself must be the reason for
  // refusal. In the line above the sum is zero as well.
  EXPECT_EQ(runMain("set(LINESTYLE, 0.2, -0.1);"), ERR_OUT_OF_RANGE);
  // A list of zeros is no error: it selects the solid line, style 0.
  EXPECT_EQ(runMain("set(LINESTYLE, 0, 0, 0);"), 0);
  EXPECT_EQ(currentState.lineStyle, 0);
  // The loop builds a call with 32 elements, the longest list accepted. The closing text is added
  // later, so the same string also serves for the 33rd element, which is refused.
  std::string many = "set(LINESTYLE";
  for (int i = 0; i < 32; ++i) many += ", 0.1";
  EXPECT_EQ(runMain(many + ");"), 0);
  EXPECT_EQ(runMain(many + ", 0.1);"), ERR_OUT_OF_RANGE);
  EXPECT_EQ(runMain("set(LINESTYLE, 1; 2);"), ERR_PARAMETER);
  // Tiny elements are held to the floor.
  ASSERT_EQ(runMain("set(LINESTYLE, 1e-12, 0.5);"), 0);
  // The style number is the index into the dash table, which holds the raised value: the floor is
  // applied when the pattern is stored.
  EXPECT_EQ(dashTable[currentState.lineStyle].elements[0], kDashFloor);
}

TEST_F(OptionsTest, PattoffSetsThePhaseOfTheCurrentSlot) {
  ASSERT_EQ(runMain("set(LINESTYLE, 1, 1); set(PATTOFF, 0.5);"), 0);
  // Slot 1 is expected because the test begins with no patterns stored. The phase belongs to the
  // slot, not to the drawing state.
  EXPECT_EQ(dashTable[1].phase, 0.5);
  auto path = nodesOf(currentState.path);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(dynamic_cast<OptionItem*>(path[1]->item)->option, OPT_PATTOFF);
}

struct ErrorCase {
  const char* body;
  // The error the run ends with; 0 means that the script must succeed.
  int error;
};

TEST_F(OptionsTest, Errors) {
  // Several rows come in pairs around a limit. Colour 8 is refused but -1 is accepted, being
  // INVIS. 1e308 is a valid width, while 1e308 * 10 overflows to infinity and is refused. PATTOFF
  // can be set but not read. In the last row the buffer is large enough, so the missing
  // parenthesis is the sole cause of the error.
  const ErrorCase table[] = {
      {"set(LINEJOIN, 2);", ERR_OUT_OF_RANGE},
      {"set(LINECOLOUR, 8);", ERR_OUT_OF_RANGE},
      {"set(LINECOLOUR, -1);", 0},
      {"set(PAGEROT, 2);", ERR_OUT_OF_RANGE},
      {"set(AXESTYPE, 16);", ERR_OUT_OF_RANGE},
      {"set(33, 1);", ERR_UNRECOGNIZED_OPTION},
      {"set(-1, 1);", ERR_UNRECOGNIZED_OPTION},
      {"set(1.5, 1);", ERR_TYPE_MISMATCH},
      {"set(LINECAP, 1.0);", ERR_TYPE_MISMATCH},
      {"set(LINEWIDTH);", ERR_PARAMETER},
      {"set(LINEWIDTH, sqrt(-1.0));", ERR_OUT_OF_RANGE},  // widths are finite
      {"set(LINEWIDTH, 1e308 * 10);", ERR_OUT_OF_RANGE},
      {"set(LINEWIDTH, 1e308);", 0},
      {"set(XRANGE, 1);", ERR_PARAMETER},
      {"get(PATTOFF);", ERR_UNRECOGNIZED_OPTION},
      {"get(33);", ERR_UNRECOGNIZED_OPTION},
      {"get(LINECAP, 5);", ERR_TYPE_MISMATCH},
      {"int i;\nget(LINECAP, &i);", ERR_QUOTE_EXPECTED},
      {"char *p;\nget(LINECAP, p);", ERR_NULL_POINTER},
      {"char b[7];\nget(LINECAP, b);", ERR_INDEX_RANGE},  // "buttcap" and its NUL need 8
      {"char b[8];\nget(LINECAP, b);", 0},
      {"char b[8];\nget(LINECAP, b;", ERR_PARENS_EXPECTED},
  };
  for (const ErrorCase& c : table) EXPECT_EQ(runMain(c.body), c.error) << c.body;
}

TEST_F(OptionsTest, OptionTextServesTheKeywordMenus) {
  ASSERT_EQ(runMain("set(LINEJOIN, ROUNDJOIN); set(LINEWIDTH, 0.25);"), 0);
  EXPECT_EQ(optionText(OPT_LINEJOIN), "roundjoin");
  EXPECT_EQ(optionText(OPT_LINEWIDTH), "0.25");
  EXPECT_THROW(optionText(OPT_PATTOFF), ScriptError);
  // OPTION_COUNT is the first code past the valid ones, so this checks the upper bound.
  EXPECT_THROW(optionText(OPTION_COUNT), ScriptError);
}

TEST(OptionNames, TablesFollowTheOptionCodes) {
  EXPECT_STREQ(kOptionNames[OPT_AXESCLIP], "axesclip");
  EXPECT_STREQ(kOptionNames[OPT_LINESTYLE], "linestyle");
  EXPECT_STREQ(kOptionNames[OPT_YSHIFT], "yshift");
  // Every keyword of a value list names a value of its option.
  for (const char* list : kValueLists) {
    // A value list is one string: the option's name first, then its keywords, separated by single
    // spaces.
    std::string words = list;
    std::string option = words.substr(0, words.find(' '));
    int code = -1;
    for (int i = 0; i < OPTION_COUNT; ++i)
      if (option == kOptionNames[i]) code = i;
    // ASSERT stops here because -1 must not reach optionKeywords below.
    ASSERT_GE(code, 0) << list;
    if (code == OPT_LINESTYLE) continue;
    size_t count = 0;
    for (size_t p = words.find(' '); p != std::string::npos; p = words.find(' ', p + 1)) {
      // The word runs from behind one space to just before the next. In "ab cd ef" the space at 2
      // gives length 5 - 2 - 1 = 2 and "cd". For the last word find returns npos, the length
      // becomes huge, and substr cuts it at the end of the string.
      std::string word = words.substr(p + 1, words.find(' ', p + 1) - p - 1);
      bool known = false;
      for (const Keyword& k : optionKeywords(code)) known = known || word == k.word;
      EXPECT_TRUE(known) << word;
      ++count;
    }
    // The loop checks that listed words are in the table; the count catches a keyword that the
    // table has and the list lacks.
    EXPECT_EQ(count, optionKeywords(code).size()) << list;
  }
  EXPECT_STREQ(kKeywordList[0], "arrow");
  // This pins the order of the list as well: a keyword inserted before "yvals" moves it, and the
  // index 67 has to follow.
  EXPECT_STREQ(kKeywordList[67], "yvals");
}

}  // namespace
}  // namespace kurvo
