// The incremental update: runs merged into the displayed picture so that
// only what changed is erased and drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using Call = RecordingBackend::Call;
using test::nodesOf;

// Items of a list as "x0 y0 x1 y1" of their base part, markers as "start"
// and "end".
std::vector<std::string> pictureOf(const DisplayList& list) {
  std::vector<std::string> out;
  for (DisplayNode* n : nodesOf(list)) {
    if (n->kind() == KIND_RUN_START) {
      out.push_back("start");
    } else if (n->kind() == KIND_RUN_END) {
      out.push_back("end");
    } else {
      char text[96];
      const DisplayItem* i = n->item;
      std::snprintf(text, sizeof text, "%g %g %g %g%s", i->p0.x, i->p0.y, i->p1.x, i->p1.y,
                    n->fill ? " fill" : "");
      out.push_back(text);
    }
  }
  return out;
}

class MergeTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    windowState.clientBox = {0, 0, 2001, 2601};  // 100 device units per centimetre
    selectDevice(DEVICE_SCREEN);
    setIncUpdate(true);
  }

  // Runs the script and returns the segments drawn meanwhile, as text.
  std::vector<std::string> runAndDraw(const std::string& body, int expectedError = 0) {
    backend.clear();
    EXPECT_EQ(runMain(body), expectedError) << body;
    std::vector<std::string> out;
    for (const auto& r : segments()) out.push_back(RecordingBackend::describe(r));
    return out;
  }

  // The picture a run of `body` gives on its own.
  std::vector<std::string> freshPicture(const std::string& body) {
    setIncUpdate(false);
    EXPECT_EQ(runMain(body), 0);
    setIncUpdate(true);
    return pictureOf(displayedList);
  }

  void expectEveryNodeDrawn() {
    for (DisplayNode* n : nodesOf(displayedList)) EXPECT_EQ(n->state(), STATE_DRAWN);
    EXPECT_TRUE(pendingList.empty());
  }
};

const char* const kThreeLines =
    "moveto(1, 1); lineto(2, 1); stroke();\n"
    "moveto(1, 2); lineto(3, 2); stroke();\n"
    "moveto(1, 3); lineto(4, 3); stroke();";

TEST_F(MergeTest, AnUnchangedRunDrawsNothing) {
  EXPECT_EQ(runAndDraw(kThreeLines).size(), 3u);
  EXPECT_TRUE(runAndDraw(kThreeLines).empty());
  expectEveryNodeDrawn();
  EXPECT_EQ(pictureOf(displayedList).size(), 5u);
}

TEST_F(MergeTest, AChangedLinetoErasesAndDrawsOnlyItsItem) {
  runAndDraw(kThreeLines);
  std::string changed =
      "moveto(1, 1); lineto(2, 1); stroke();\n"
      "moveto(1, 2); lineto(3.5, 2); stroke();\n"
      "moveto(1, 3); lineto(4, 3); stroke();";
  EXPECT_EQ(runAndDraw(changed), (std::vector<std::string>{
                                     "segment 100 200 300 200 w=5 c=7 0>0 full",
                                     "segment 100 200 350 200 w=5 c=0 0>0 full",
                                 }));
  expectEveryNodeDrawn();
  EXPECT_EQ(pictureOf(displayedList), freshPicture(changed));
}

TEST_F(MergeTest, ABlankedLineIsErasedAndAFilledLineIsInserted) {
  runAndDraw(kThreeLines);
  std::string blanked =
      "moveto(1, 1); lineto(2, 1); stroke();\n"
      "\n"
      "moveto(1, 3); lineto(4, 3); stroke();";
  EXPECT_EQ(runAndDraw(blanked),
            std::vector<std::string>{"segment 100 200 300 200 w=5 c=7 0>0 full"});
  EXPECT_EQ(pictureOf(displayedList), freshPicture(blanked));

  runAndDraw(blanked);
  EXPECT_EQ(runAndDraw(kThreeLines),
            std::vector<std::string>{"segment 100 200 300 200 w=5 c=0 0>0 full"});
  EXPECT_EQ(pictureOf(displayedList), freshPicture(kThreeLines));
}

TEST_F(MergeTest, DeletingOrInsertingLinesGivesTheNewPicture) {
  const std::string scripts[] = {
      kThreeLines,
      "moveto(1, 1); lineto(2, 1); stroke();\nmoveto(1, 3); lineto(4, 3); stroke();",
      "moveto(1, 1); lineto(2, 1); stroke();\nbox(5, 5, 6, 6); fill();\n"
      "moveto(1, 2); lineto(3, 2); stroke();\nmoveto(1, 3); lineto(4, 3); stroke();",
      "moveto(0, 0); lineto(9, 9); stroke();\n" + std::string(kThreeLines),
  };
  for (const std::string& before : scripts) {
    for (const std::string& after : scripts) {
      std::vector<std::string> expected = freshPicture(after);
      runAndDraw(before);
      runAndDraw(after);
      EXPECT_EQ(pictureOf(displayedList), expected) << before << "\n->\n" << after;
      expectEveryNodeDrawn();
    }
  }
}

TEST_F(MergeTest, ItemsOfOneLineArePairedInOrder) {
  auto loop = [](int count) {
    return "int i;\nfor (i = 0; i < " + std::to_string(count) +
           "; i = i + 1)\n  { moveto(i, 0); lineto(i, 1); lineto(i + 0.5, 1); stroke(); }";
  };
  runAndDraw(loop(3));
  EXPECT_TRUE(runAndDraw(loop(3)).empty());
  // A fourth turn of the loop only adds its two segments.
  EXPECT_EQ(runAndDraw(loop(4)), (std::vector<std::string>{
                                     "segment 300 0 300 100 w=5 c=0 0>3 full",
                                     "segment 300 100 350 100 w=5 c=0 3>0 full",
                                 }));
  // Back to two turns: the last two are erased.
  auto erased = runAndDraw(loop(2));
  ASSERT_EQ(erased.size(), 4u);
  for (const std::string& e : erased) EXPECT_NE(e.find("c=7"), std::string::npos) << e;
  EXPECT_EQ(pictureOf(displayedList), freshPicture(loop(2)));
}

TEST_F(MergeTest, ASecondShowpageResumesWhereTheFirstStopped) {
  // The same line draws on both pages: only the resumed position pairs the
  // second page's item with its old twin.
  auto pages = [](const char* second) {
    return std::string("int p;\nfor (p = 1; p <= 2; p = p + 1) {\n") +
           "  moveto(1, p); lineto(p == 1 ? 2 : " + second + ", p); stroke();\n" +
           "  showpage(); }";
  };
  EXPECT_EQ(runAndDraw(pages("3")).size(), 2u);
  EXPECT_EQ(pictureOf(displayedList), freshPicture(pages("3")));
  EXPECT_TRUE(runAndDraw(pages("3")).empty());
  expectEveryNodeDrawn();
  EXPECT_EQ(runAndDraw(pages("4")), (std::vector<std::string>{
                                        "segment 100 200 300 200 w=5 c=7 0>0 full",
                                        "segment 100 200 400 200 w=5 c=0 0>0 full",
                                    }));
  EXPECT_EQ(pictureOf(displayedList), freshPicture(pages("4")));
}

TEST_F(MergeTest, ARunAfterAnErrorRunIsMergedAgainstItsPicture) {
  runAndDraw(kThreeLines);
  // The error run draws its first line again and stops: no run end marker,
  // what is not yet painted stays.
  std::string failing =
      "moveto(1, 1); lineto(2, 1); stroke();\n"
      "moveto(5, 5); lineto(6, 6, 7);\n"
      "moveto(1, 3); lineto(4, 3); stroke();";
  EXPECT_TRUE(runAndDraw(failing, ERR_PARAMETER).empty());
  EXPECT_EQ(pictureOf(displayedList), freshPicture(kThreeLines));
  // After a failed first run the picture has no run end marker.
  setIncUpdate(false);
  runAndDraw(failing, ERR_PARAMETER);
  setIncUpdate(true);
  EXPECT_EQ(pictureOf(displayedList), (std::vector<std::string>{"start", "1 1 2 1"}));
  // The next run is merged into that picture: only the new items are drawn,
  // and it ends with a run end marker again.
  EXPECT_EQ(runAndDraw(kThreeLines).size(), 2u);
  EXPECT_EQ(pictureOf(displayedList), freshPicture(kThreeLines));
  EXPECT_TRUE(runAndDraw(kThreeLines).empty());
  std::string changedLast =
      "moveto(1, 1); lineto(2, 1); stroke();\n"
      "moveto(1, 2); lineto(3, 2); stroke();\n"
      "moveto(1, 3); lineto(5, 3); stroke();";
  EXPECT_EQ(runAndDraw(changedLast).size(), 2u);
}

TEST_F(MergeTest, AStrokeThatBecomesAFillIsDrawnAgain) {
  runAndDraw("box(1, 1, 2, 2); stroke();");
  backend.clear();
  ASSERT_EQ(runMain("box(1, 1, 2, 2); fill();"), 0);
  EXPECT_EQ(backend.recordsOf(Call::FillBegin).size(), 1u);
  EXPECT_EQ(pictureOf(displayedList), freshPicture("box(1, 1, 2, 2); fill();"));
}

TEST_F(MergeTest, ErasedFillsArePaintedWhiteAsOneArea) {
  runAndDraw("set(LINECOLOUR, RED);\nmoveto(1, 1); lineto(3, 1); lineto(2, 3); fill();");
  backend.clear();
  ASSERT_EQ(runMain("set(LINECOLOUR, RED);\n"), 0);
  auto begins = backend.recordsOf(Call::FillBegin);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].colour, 7);
  EXPECT_EQ(backend.recordsOf(Call::PathSegment).size(), 3u);
}

TEST_F(MergeTest, WithoutIncrementalUpdateEveryRunStartsOnACleanWindow) {
  setIncUpdate(false);
  runAndDraw(kThreeLines);
  auto drawn = runAndDraw(kThreeLines);
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_EQ(backend.recordsOf(Call::ClearView).size(), 1u);
  EXPECT_EQ(pictureOf(displayedList).size(), 5u);
}

// --- Merges of hand-made lists ----------------------------------------------------------

class ListMergeTest : public test::EngineTest {
 protected:
  static DisplayNode* add(DisplayList& list, int line, uint32_t ordinal, double x,
                          NodeKind kind = KIND_ITEM, int callLine = 2) {
    DisplayItem* item = nullptr;
    if (kind == KIND_RUN_START || kind == KIND_RUN_END)
      item = new MarkerItem;
    else if (kind == KIND_AXES)
      item = new AxesFrameItem({x, 0}, {x + 1, 1});
    else
      item = new LineItem({x, 0}, {x, 1});
    NodeFields f;
    f.line = line;
    f.callLine = callLine;
    f.ordinal = ordinal;
    f.kind = kind;
    return appendNode(list, item, f);
  }

  // A run of one function line (line 3) called from the given lines, each
  // call drawing the line item at its x.
  static void callsOfLineThree(DisplayList& list, std::vector<std::pair<double, int>> calls) {
    add(list, 0, 0, 0, KIND_RUN_START);
    for (auto [x, callLine] : calls) add(list, 3, 0, x, KIND_ITEM, callLine);
    add(list, 13, 0, 0, KIND_RUN_END);
  }

  static std::vector<std::string> states(const DisplayList& list) {
    std::vector<std::string> out;
    for (DisplayNode* n : nodesOf(list))
      out.push_back(std::to_string(n->line) + ":" + std::to_string(n->state()));
    return out;
  }

  void TearDown() override {
    freeDisplayList(displayedList);
    freeDisplayList(pendingList);
    resumeNode = nullptr;
    EngineTest::TearDown();
  }
};

TEST_F(ListMergeTest, AxesFramesAreErasedAndInsertedLikeItems) {
  // An inserted line above an axes frame moves it down one line.
  for (DisplayList* l : {&displayedList}) {
    add(*l, 0, 0, 0, KIND_RUN_START);
    add(*l, 4, 0, 1);
    add(*l, 5, 0, 2, KIND_AXES);
    add(*l, 6, 0, 3);
    add(*l, 7, 0, 0, KIND_RUN_END);
  }
  add(pendingList, 0, 0, 0, KIND_RUN_START);
  add(pendingList, 4, 0, 1);
  add(pendingList, 5, 0, 9);
  add(pendingList, 6, 0, 2, KIND_AXES);
  add(pendingList, 7, 0, 3);
  add(pendingList, 7, 0, 0, KIND_RUN_END);
  mergeRun();
  EXPECT_EQ(states(displayedList),
            (std::vector<std::string>{"0:2", "4:2", "5:2", "6:2", "7:2", "7:2"}));
  // The old frame and line are to be erased; every new item is displayed.
  EXPECT_EQ(states(pendingList), (std::vector<std::string>{"0:2", "4:2", "5:3", "6:3", "7:2"}));
  EXPECT_EQ(resumeNode, nullptr);
}

TEST_F(ListMergeTest, MergingMovesCurrentAxesToTheKeptFrame) {
  add(displayedList, 0, 0, 0, KIND_RUN_START);
  DisplayNode* oldFrame = add(displayedList, 4, 0, 2, KIND_AXES);
  add(displayedList, 5, 0, 0, KIND_RUN_END);
  add(pendingList, 0, 0, 0, KIND_RUN_START);
  DisplayNode* newFrame = add(pendingList, 4, 0, 2, KIND_AXES);
  add(pendingList, 5, 0, 0, KIND_RUN_END);
  currentState.currentAxes = newFrame->item;
  windowState.readoutAxes = newFrame->item;
  mergeRun();
  EXPECT_EQ(currentState.currentAxes, oldFrame->item);
  EXPECT_EQ(windowState.readoutAxes, oldFrame->item);
  freeDisplayList(pendingList);  // the new twin goes; the references stay valid
  EXPECT_EQ(currentState.currentAxes, oldFrame->item);
  freeDisplayList(displayedList);
  EXPECT_EQ(currentState.currentAxes, nullptr);
  EXPECT_EQ(windowState.readoutAxes, nullptr);
}

TEST_F(ListMergeTest, CallsThatNoLongerMatchReplaceTheRest) {
  // A function line called from other lines than before: nothing pairs up.
  callsOfLineThree(displayedList, {{1, 10}, {2, 12}});
  callsOfLineThree(pendingList, {{1, 11}, {5, 13}});
  mergeRun();
  EXPECT_EQ(states(displayedList), (std::vector<std::string>{"0:2", "3:2", "3:2", "13:2"}));
  EXPECT_EQ(displayedList.first()->next->callLine, 11);
  EXPECT_EQ(states(pendingList), (std::vector<std::string>{"0:2", "3:3", "3:3", "13:2"}));
}

TEST_F(ListMergeTest, ResynchronisesOnTheNextMatchingPair) {
  // A new call of a function line before an old one.
  callsOfLineThree(displayedList, {{2, 12}});
  callsOfLineThree(pendingList, {{7, 11}, {2, 12}});
  for (DisplayNode* n : nodesOf(displayedList)) n->setState(STATE_DRAWN);
  mergeRun();
  auto shown = nodesOf(displayedList);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1]->item->p0.x, 7);
  EXPECT_EQ(shown[1]->state(), STATE_TO_DRAW);
  EXPECT_EQ(shown[2]->item->p0.x, 2);
  EXPECT_EQ(shown[2]->state(), STATE_DRAWN);
  EXPECT_EQ(states(pendingList), (std::vector<std::string>{"0:2", "3:2", "13:2"}));
  freeDisplayList(displayedList);
  freeDisplayList(pendingList);

  // An old call that is gone.
  callsOfLineThree(displayedList, {{1, 10}, {2, 12}});
  callsOfLineThree(pendingList, {{2, 12}});
  mergeRun();
  shown = nodesOf(displayedList);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1]->item->p0.x, 2);
  auto pending = nodesOf(pendingList);
  ASSERT_EQ(pending.size(), 4u);
  EXPECT_EQ(pending[1]->item->p0.x, 1);
  EXPECT_EQ(pending[1]->state(), STATE_TO_ERASE);
}

}  // namespace
}  // namespace kurvo
