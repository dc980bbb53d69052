// The read-out: its digits, the title text, the double and right clicks and
// the text a double click hands to the editor.
#include "plotwindow/readout.h"

#include <gtest/gtest.h>

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/key_sequence.h"
#include "plotwindow/plot_commands.h"
#include "text/keys.h"
#include "view_fixture.h"

namespace kurvo {
namespace {

using test::ViewTest;

// A number already written out as text, the most decimals it may keep, and the text that should be
// left.
struct TrimCase {
  const char* number;
  int digits;
  const char* trimmed;
};

// Digits are cut off, not rounded: 1234.5678 with 2 decimals gives 1234.56, where rounding would
// give 1234.57. The decimal point stays even with 0 decimals ("-3."), the sign stays when only
// zeros are left ("-0.000"), and an exponent is carried over behind the cut digits.
TEST(TrimDigitsTest, KeepsAtMostTheDecimalsAndTheExponent) {
  const TrimCase cases[] = {
      {"1234.5678", 2, "1234.56"}, {"1.2345e-05", 2, "1.23e-05"},
      {"1234", 2, "1234"},         {"1e+10", 3, "1e+10"},
      {"0.5", 4, "0.5"},           {"-3.14159", 0, "-3."},
      {"2.5E+07", 1, "2.5E+07"},   {"-0.000123", 3, "-0.000"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(c.trimmed, trimDigits(c.number, c.digits)) << c.number;
  EXPECT_EQ("3.14", readoutNumber(3.14159, 2));
}

// The width of 29 is what the longest read-out needs: in the last case "dx " and " dy " take 7
// characters and the two numbers 11 each. Shorter numbers are set to the right in five columns,
// and blanks fill the rest, so the title keeps one length while the pointer moves.
TEST(ReadoutTextTest, IsAlways29CharactersAfterTheTitle) {
  struct Case {
    PagePoint value;
    bool relative;
    const char* text;
  };
  const Case cases[] = {
      {{1.5, 2.25}, false, "x   1.5 y  2.25"},
      {{-0.123456, 12.5}, true, "dx -0.123 dy  12.5"},
      {{123456789, -1.23456e-30}, false, "x 1.234e+08 y -1.234e-30"},
      {{-1.23456e+300, -1.23456e-300}, true, "dx -1.234e+300 dy -1.234e-300"},
  };
  for (const Case& c : cases) {
    std::string text = readoutText(c.value, c.relative, 3, 3);
    ASSERT_EQ(29u, text.size()) << c.text;
    std::string expected = c.text;
    expected.resize(29, ' ');
    EXPECT_EQ(expected, text);
    std::string title = readoutTitle(text);
    EXPECT_EQ("Kurvo Display   " + expected, title);
    EXPECT_EQ(16u + 29u, title.size());
  }
}

TEST_F(ViewTest, TheTitleFollowsThePointerInUserCoordinates) {
  // The base view of the whole page: 20 cm wide, 2 decimals.
  ReadoutMapping m = readoutSnapshot();
  EXPECT_EQ(2, m.digitsX);
  EXPECT_EQ(2, m.digitsY);
  // The centre of the page. The expected text is 15 characters long, so 14 blanks bring it to 29.
  DevicePoint p = deviceOf(10, 13);
  EXPECT_EQ("Kurvo Display   x    10 y    13" + std::string(14, ' '), pointerTitle(p));
  // Making the title also stores the coordinates it shows as the last read-out.
  EXPECT_NEAR(10, readoutPoints().lastReadout.x, 1e-9);
  // Other views take their decimals from what 300 pixels span: 7.5 cm, then
  // 0.0075 cm.
  setView(wholePageView());
  EXPECT_EQ(3, readoutSnapshot().digitsX);
  // 300 of the client's 800 pixels span 0.0075 cm of this 0.02 cm wide view, and 300 of its 1040
  // pixels span the same of the 0.026 cm height, so both axes get the same decimals.
  setView({0, 0, 0.02, 0.026});
  EXPECT_EQ(6, readoutSnapshot().digitsX);
  EXPECT_EQ(6, readoutSnapshot().digitsY);
}

// The reference starts at (0, 0), so the first double click reads (4, 5) and leaves the reference
// there. The second reads 5.5 - 4 = 1.5 and 3 - 5 = -2, then moves the reference to its own point.
TEST_F(ViewTest, RelativeDoubleClicksInsertTheDifferenceAndMoveTheReference) {
  viewCommand(CMD_RELATIVE_COORDS);
  EXPECT_TRUE(plotMenuStates().relativeCoordsChecked);
  doubleClickReadout(deviceOf(4, 5));
  EXPECT_NEAR(4, readoutPoints().lastReadout.x, 1e-9);
  doubleClickReadout(deviceOf(5.5, 3));
  EXPECT_NEAR(1.5, readoutPoints().lastReadout.x, 1e-9);
  EXPECT_NEAR(-2, readoutPoints().lastReadout.y, 1e-9);
  EXPECT_NEAR(5.5, readoutPoints().refPoint.x, 1e-9);
  EXPECT_EQ(",1.5,-2", coordinateText("", 0));
  // Each double click asks the editor for &@ and then &P.
  ASSERT_EQ(2u, editor_->sequences.size());
  EXPECT_EQ(eventKey('@'), editor_->sequences[1].queued);
  EXPECT_EQ(KeyCodes{eventKey('P')}, editor_->sequences[1].pushed);
}

TEST_F(ViewTest, ARightClickSetsTheReferenceAndLeadsToTheLineThatDrew) {
  // The second argument is the script line that drew what lies under the pointer, or -1 for none.
  // The reference moves in both cases, but only a line number sends keys to the editor.
  rightClickAt(deviceOf(2, 3), -1);  // empty space
  EXPECT_NEAR(2, readoutPoints().refPoint.x, 1e-9);
  EXPECT_NEAR(3, readoutPoints().refPoint.y, 1e-9);
  EXPECT_TRUE(editor_->sequences.empty());
  rightClickAt(deviceOf(4, 5), 42);
  EXPECT_NEAR(4, readoutPoints().refPoint.x, 1e-9);
  ASSERT_EQ(1u, editor_->sequences.size());
  // The recorded keys are put into the order the editor reads them before they are compared as
  // text; the digits of 42 each follow an underscore.
  KeySequence keys{editor_->sequences[0].queued, editor_->sequences[0].pushed};
  EXPECT_EQ("&C_4_2^M", keysToText(keys.readOrder()));
}

TEST_F(ViewTest, ADoubleClickLeavesAMarkerThatRedrawTakesAway) {
  // Emptying the backend's records makes the count below that of the marker's own drawing.
  backend.clear();
  markPointer(deviceOf(5, 5));
  EXPECT_FALSE(windowState.markerList.empty());
  size_t drawn = backend.records().size();
  EXPECT_GT(drawn, 0u);
  redrawPlot();
  EXPECT_TRUE(windowState.markerList.empty());
  EXPECT_GT(backend.records().size(), drawn);  // drawn once more, which erases it
}

TEST_F(ViewTest, CoordinateTextReplacesAPairUnderTheCursorAndAddsACommaWhenNeeded) {
  doubleClickReadout(deviceOf(3.25, 7.5));
  struct Case {
    const char* line;
    int cursor;
    const char* text;
  };
  // "d6" asks for the old pair to be deleted: "3.5,-2" is 6 characters, and "-1.5e-3,+.25" is 12.
  // A comma goes in front unless the character before the cursor is an opening bracket or a comma;
  // in the lineto case it is a blank. Blanks around the comma, as in "3.5 , 2", keep the numbers
  // from counting as a pair, so nothing is deleted.
  const Case cases[] = {
      {"moveto(", 7, "3.25,7.5"},
      {"moveto(1,", 9, "3.25,7.5"},
      {"x = a", 5, ",3.25,7.5"},
      {"", 0, ",3.25,7.5"},
      {"moveto(3.5,-2);", 7, "d6 3.25,7.5"},
      {"lineto(1, -1.5e-3,+.25);", 10, "d12 ,3.25,7.5"},
      {"moveto(3.5 , 2)", 7, "3.25,7.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, coordinateText(c.line, c.cursor)) << c.line;
}

}  // namespace
}  // namespace kurvo
