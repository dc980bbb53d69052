// The engine with the plot window's views on a client of 800 by 1040 pixels
// (the page's shape: the unzoomed view is the whole page), the messages the
// window would show collected, and what it would type into the editor.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/engine_fixture.h"
#include "plotwindow/readout.h"
#include "plotwindow/view_ring.h"
#include "plotwindow/views.h"
#include "support/test_windows.h"

namespace kurvo::test {

struct RecordedSequence {
  uint16_t queued;
  std::vector<uint16_t> pushed;
};

class RecordingEditor : public EditorLink {
 public:
  void putSequence(uint16_t queued, const std::vector<uint16_t>& pushed) override {
    sequences.push_back({queued, pushed});
  }
  std::vector<RecordedSequence> sequences;
};

class ViewTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A zoom box drawn from one device point to another.
  void drawBox(DevicePoint from, DevicePoint to);
  // Runs `action` while another thread holds the engine lock, as a run does.
  static void whileScriptRuns(const std::function<void()>& action);
  // The device point of a page point in the view in force.
  static DevicePoint deviceOf(double x, double y);

  std::shared_ptr<TestWindows> windows_ = std::make_shared<TestWindows>();
  std::shared_ptr<RecordingEditor> editor_ = std::make_shared<RecordingEditor>();
  std::vector<std::string> messages;
};

}  // namespace kurvo::test
