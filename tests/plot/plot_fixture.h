// Runs scripts with the plotting library installed and the shipped fonts
// loaded, and finds the items the runs made.
#pragma once

#include <string>
#include <vector>

#include "graphics/engine_fixture.h"
#include "graphics/items.h"
#include "support/run_program.h"

namespace kurvo::test {

class PlotTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The current axes after the last run (null when there are none).
  AxesFrameItem* frame() const;
  // The items of the displayed picture of one class, in drawing order.
  std::vector<DisplayItem*> itemsOf(ItemClass c) const;
  // Writes a file into the test's directory; its path.
  std::string dataFile(const std::string& name, const std::string& content);

  TempDir dir;
};

// The directory of the shipped fonts.
std::string shippedFontDir();

}  // namespace kurvo::test
