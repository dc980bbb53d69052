/*
 * Wraps the engine fixture with plotting: set-up starts the engine, installs the plotting library
 * and then loads the shipped fonts, and tear-down ends the engine before releasing plotting. After
 * a script has run, tests read its results from the engine's shared state, the current axes and
 * the displayed list. The items handed out are pointers into that state, not copies.
 */
#include "plot_fixture.h"

#include "graphics/pages.h"
#include "graphics/state.h"
#include "plot/setup.h"
#include "plot/stroke_fonts.h"

namespace kurvo::test {

std::string shippedFontDir() { return std::string(KURVO_RUNTIME_DIR) + "/fonts/"; }

void PlotTest::SetUp() {
  EngineTest::SetUp();
  installPlotting();
  std::string message;
  // Fonts that are already loaded are kept, so the files are not read again.
  if (!fontsLoaded()) {
    ASSERT_TRUE(loadFontsFrom(shippedFontDir(), message)) << message;
  }
}

void PlotTest::TearDown() {
  EngineTest::TearDown();
  releasePlotting();
}

AxesFrameItem* PlotTest::frame() const {
  // There may be no current axes, so the pointer is tested before its class.
  DisplayItem* item = currentState.currentAxes;
  return item && item->itemClass() == ItemClass::AxesFrame ? static_cast<AxesFrameItem*>(item)
                                                           : nullptr;
}

std::vector<DisplayItem*> PlotTest::itemsOf(ItemClass c) const {
  std::vector<DisplayItem*> items;
  for (DisplayNode* n : nodesOf(displayedList))
    if (n->item->itemClass() == c) items.push_back(n->item);
  return items;
}

std::string PlotTest::dataFile(const std::string& name, const std::string& content) {
  return dir.write(name, content);
}

}  // namespace kurvo::test
