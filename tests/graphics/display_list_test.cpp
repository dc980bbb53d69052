// Display lists: linking, splicing, copying, freeing and the references to
// frames that freeing must clear; the drawing of pending nodes.
#include "graphics/display_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "graphics/backend/backend.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/window_state.h"

namespace kurvo {
namespace {

using test::nodesOf;

DisplayNode* addLine(DisplayList& list, double x, int line = 1) {
  NodeFields f;
  f.line = line;
  return appendNode(list, new LineItem({x, 0}, {x, 1}), f);
}

std::vector<double> xs(const DisplayList& list) {
  std::vector<double> out;
  for (DisplayNode* n : nodesOf(list)) out.push_back(n->item->p0.x);
  return out;
}

// Walking backwards visits the nodes in reverse: the links are whole.
std::vector<double> xsBackwards(const DisplayList& list) {
  std::vector<double> out;
  if (list.empty()) return out;
  DisplayNode* n = list.newest;
  do {
    out.insert(out.begin(), n->item->p0.x);
    n = n->prev;
  } while (n != list.newest);
  return out;
}

TEST(DisplayList, AppendInsertSpliceAndUnlink) {
  DisplayList a, b;
  addLine(a, 1);
  DisplayNode* two = addLine(a, 2);
  addLine(a, 3);
  insertAfter(a, two, new LineItem({2.5, 0}, {0, 0}), {});
  EXPECT_EQ(xs(a), (std::vector<double>{1, 2, 2.5, 3}));
  insertAfter(a, a.newest, new LineItem({4, 0}, {0, 0}), {});  // after the newest: the new newest
  EXPECT_EQ(a.newest->item->p0.x, 4);
  addLine(b, 5);
  addLine(b, 6);
  spliceLists(a, b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(xs(a), (std::vector<double>{1, 2, 2.5, 3, 4, 5, 6}));
  EXPECT_EQ(xsBackwards(a), xs(a));

  // Unlinking the newest moves the handle back.
  DisplayNode* last = a.newest;
  DisplayNode* before = last->prev;
  unlinkRange(a, before, last);
  EXPECT_EQ(xs(a), (std::vector<double>{1, 2, 2.5, 3, 4}));
  EXPECT_EQ(xsBackwards(a), xs(a));
  linkBefore(a.first(), before, last);  // now first in drawing order
  EXPECT_EQ(xs(a), (std::vector<double>{5, 6, 1, 2, 2.5, 3, 4}));
  EXPECT_EQ(xsBackwards(a), xs(a));
  freeNode(a, a.first());
  EXPECT_EQ(xs(a), (std::vector<double>{6, 1, 2, 2.5, 3, 4}));
  freeDisplayList(a);
  EXPECT_TRUE(a.empty());
}

TEST(DisplayList, CopiesCloneEveryItemAndTheNodeFields) {
  DisplayList path;
  DisplayNode* n = addLine(path, 1, 7);
  n->closed = 1;
  n->joined = 1;
  n->setState(STATE_DRAWN);
  DisplayList inner;
  addLine(inner, 9);
  appendNode(path, new ClipItem(inner), {});
  DisplayList copy;
  ASSERT_TRUE(copyDisplayList(path, copy));
  auto nodes = nodesOf(copy);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_NE(nodes[0]->item, n->item);
  EXPECT_EQ(nodes[0]->line, 7);
  EXPECT_TRUE(nodes[0]->closed && nodes[0]->joined);
  EXPECT_EQ(nodes[0]->state(), STATE_TO_DRAW);
  auto* clip = dynamic_cast<ClipItem*>(nodes[1]->item);
  ASSERT_NE(clip, nullptr);
  ASSERT_FALSE(clip->held.empty());
  EXPECT_NE(clip->held.newest, inner.newest);  // a deep copy
  EXPECT_TRUE(sameBase(*clip->held.newest->item, *inner.newest->item));
  freeDisplayList(path);
  freeDisplayList(copy);
}

TEST(DisplayItems, SameBaseComparesTheFieldsAndTheClass) {
  LineItem a({1, 2}, {3, 4});
  LineItem b = a;
  EXPECT_TRUE(sameBase(a, b));
  b.width = 0.0500000001;
  EXPECT_FALSE(sameBase(a, b));
  b = a;
  b.p1.y = -0.0;
  a.p1.y = 0.0;
  EXPECT_FALSE(sameBase(a, b));  // doubles by their bits
  MarkerItem m;
  OptionItem o(15, 3);
  o.p0 = m.p0;
  o.p1 = m.p1;
  EXPECT_FALSE(sameBase(m, o));
  OptionItem other(15, 4);
  EXPECT_TRUE(sameBase(o, other));  // option values are not in the base
}

using FreeingTest = test::EngineTest;

TEST_F(FreeingTest, FreeingAFrameClearsEveryReferenceToIt) {
  auto* frame = new AxesFrameItem({1, 1}, {5, 5});
  appendNode(displayedList, frame, {});
  currentState.currentAxes = frame;
  windowState.readoutAxes = frame;
  stateStack.saved[0].currentAxes = frame;
  stateStack.depth = 1;
  clearLists();
  EXPECT_EQ(currentState.currentAxes, nullptr);
  EXPECT_EQ(windowState.readoutAxes, nullptr);
  EXPECT_EQ(stateStack.saved[0].currentAxes, nullptr);
  stateStack.depth = 0;
}

TEST_F(FreeingTest, GsaveKeepsTheCurrentAxesOfItsOwnPathCopy) {
  auto* frame = new AxesFrameItem({1, 1}, {5, 5});
  appendNode(currentState.path, frame, {});
  currentState.currentAxes = frame;
  saveGraphicsState();
  AxesFrameItem* copy = dynamic_cast<AxesFrameItem*>(stateStack.saved[0].path.first()->item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(stateStack.saved[0].currentAxes, copy);
  restoreGraphicsState();  // frees the live path and its frame
  EXPECT_EQ(currentState.currentAxes, copy);
}

TEST_F(FreeingTest, DrawPendingDrawsOnlyNodesToDraw) {
  for (double x : {1.0, 2.0, 3.0}) addLine(displayedList, x);
  nodesOf(displayedList)[1]->setState(STATE_DRAWN);
  drawPending();
  EXPECT_EQ(segments().size(), 2u);
  for (DisplayNode* n : nodesOf(displayedList)) EXPECT_EQ(n->state(), STATE_DRAWN);
  EXPECT_FALSE(windowState.clearMark);

  // Printing and PostScript leave every node to be drawn again on the screen.
  currentState.outputMode = OUTPUT_POSTSCRIPT;
  setAllStates(STATE_TO_DRAW);
  drawPending();
  currentState.outputMode = OUTPUT_SCREEN;
  for (DisplayNode* n : nodesOf(displayedList)) EXPECT_EQ(n->state(), STATE_TO_DRAW);
  EXPECT_TRUE(windowState.clearMark);
}

// The recording back end, with Stop draw pressed while the segment number
// `stopAt` is drawn, as the plot window's thread would press it; with
// `skips`, one that leaves drawing out.
class StoppingBackend final : public Backend {
 public:
  StoppingBackend(RecordingBackend& log, size_t stopAt, bool skips = false)
      : log_(log), stopAt_(stopAt), skips_(skips) {}
  void drawSegment(const SegmentRecord& s) override {
    log_.drawSegment(s);
    if (++drawn_ == stopAt_) windowState.stopRequest = true;
  }
  void emitPathSegment(DevicePoint a, DevicePoint b) override { log_.emitPathSegment(a, b); }
  void beginFillGroup(int colour) override { log_.beginFillGroup(colour); }
  void endFillGroup(int colour, FillRule rule) override { log_.endFillGroup(colour, rule); }
  void beginFilledPolygon(int colour) override { log_.beginFilledPolygon(colour); }
  void endFilledPolygon(int colour) override { log_.endFilledPolygon(colour); }
  void beginClipPath() override { log_.beginClipPath(); }
  void endClipPath(FillRule rule) override { log_.endClipPath(rule); }
  void resetClip() override { log_.resetClip(); }
  void clearView(const DeviceBox& box) override { log_.clearView(box); }
  void highlightSegment(DevicePoint a, DevicePoint b, int colour) override {
    log_.highlightSegment(a, b, colour);
  }
  void setCurrentItem(const DisplayItem* item) override { log_.setCurrentItem(item); }
  bool allocateHitGrid(const DeviceBox& box) override { return log_.allocateHitGrid(box); }
  void clearHitGrid() override { log_.clearHitGrid(); }
  bool drawsNothing() const override { return skips_; }

 private:
  RecordingBackend& log_;
  size_t stopAt_;
  bool skips_;
  size_t drawn_ = 0;
};

// Stop draw ends the drawing after the node being drawn; the rest stays to
// be drawn, and the next drawing, which forgets the old request, draws it.
TEST_F(FreeingTest, AStopRequestDuringDrawingLeavesTheRestToDraw) {
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) addLine(displayedList, x);
  StoppingBackend stopping(backend, 2);
  setScreenBackend(&stopping);
  drawPending();
  std::vector<DisplayNode*> nodes = nodesOf(displayedList);
  EXPECT_EQ(segments().size(), 2u);
  for (size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(nodes[i]->state(), i < 2 ? STATE_DRAWN : STATE_TO_DRAW) << i;

  backend.clear();
  drawPending();  // the request is still set: drawing clears it first
  setScreenBackend(&backend);
  EXPECT_EQ(segments().size(), 3u);
  for (DisplayNode* n : nodes) EXPECT_EQ(n->state(), STATE_DRAWN);
  EXPECT_FALSE(windowState.stopRequest);
}

// A back end that leaves drawing out gets nothing, and the items count as
// drawn; drawn afresh on another back end, the picture is whole.
TEST_F(FreeingTest, ABackEndThatSkipsDrawingLeavesThePictureForLater) {
  for (double x : {1.0, 2.0, 3.0}) addLine(displayedList, x);
  StoppingBackend skipping(backend, 0, true);
  setScreenBackend(&skipping);
  drawPending();
  for (DisplayNode* n : nodesOf(displayedList)) EXPECT_EQ(n->state(), STATE_DRAWN);
  EXPECT_TRUE(segments().empty());

  setScreenBackend(&backend);
  setAllStates(STATE_TO_DRAW);
  drawPending();
  EXPECT_EQ(segments().size(), 3u);
}

TEST_F(FreeingTest, HighlightsTheItemsOfALineTwice) {
  addLine(displayedList, 1, 4);
  addLine(displayedList, 2, 5);
  NodeFields called;
  called.line = 9;
  called.callLine = 4;
  appendNode(displayedList, new LineItem({3, 0}, {3, 1}), called);
  highlightLine(4);
  auto blinks = backend.recordsOf(RecordingBackend::Call::Highlight);
  ASSERT_EQ(blinks.size(), 4u);  // two items, drawn and drawn again
  EXPECT_EQ(blinks[0].colour, 8);
  EXPECT_EQ(blinks[0].segment.start.x, blinks[2].segment.start.x);
}

}  // namespace
}  // namespace kurvo
