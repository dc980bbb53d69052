// A fixture that runs scripts through the runner as Exec does, with the
// graphics engine installed and drawing into a recording back end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/backend/recording_backend.h"
#include "graphics/display_list.h"
#include "text/linelist.h"

namespace kurvo::test {

class EngineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `source` as a script; returns 0 or the error code.  The same
  // source buffer is kept between calls, so that the runner treats edits
  // to it as edits of one script.
  int runSource(const std::string& source);
  // Runs `body` as the body of main, after a first line that declares the
  // integer constants of data/kurvo.h (LINEWIDTH, RED ...) as globals; the
  // body's first line is line 4.
  int runMain(const std::string& body);
  void setIncUpdate(bool on);

  // The recorded segments and path pieces as text, and clearing the log.
  std::vector<std::string> drawn() const;
  std::vector<RecordingBackend::Record> segments() const;

  RecordingBackend backend;
  // The lines the last run printed.
  std::vector<std::string> printed;

 private:
  FileRecord* ring_ = nullptr;
  FileRecord* source_ = nullptr;
  FileRecord* errList_ = nullptr;
  std::string lastSource_;
};

// The nodes of a list in drawing order.
std::vector<DisplayNode*> nodesOf(const DisplayList& list);

}  // namespace kurvo::test
