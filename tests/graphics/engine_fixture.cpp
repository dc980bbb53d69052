/*
 * Turns script text into the line buffers the runner reads, runs it on an interpreter thread and
 * gathers what it printed and drew. SetUp makes the file records and points the screen at the
 * recording back end. Each run reuses the source record and replaces the error list's lines, while
 * drawn and segments read the back end's log.
 */
#include "engine_fixture.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "graphics/backend/backend.h"
#include "graphics/setup.h"
#include "platform/thread.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/run_output.h"
#include "script/runner.h"
#include "support/constants_prelude.h"
#include "support/run_program.h"
#include "text/settings.h"

namespace kurvo::test {

namespace {

// Compares the text with each message from code 1 up, so the lowest matching code wins; -1 means
// that none matched.
int errorCodeOf(const std::string& message) {
  for (int code = 1; code < ERROR_COUNT; ++code)
    if (message == errorMessage(code)) return code;
  return -1;
}

// Empty text leaves the one empty line that newBuffer makes; otherwise the first line fills it and
// the others are inserted.
LineRecord* bufferOf(const std::string& text) {
  Message m;
  LineRecord* head = newBuffer(m);
  LineRecord* cursor = head->next;  // the empty first line of a new buffer
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      freeText(cursor->text);
      cursor->text = allocText(line.c_str());
      first = false;
    } else {
      insertLine(cursor, head, line.c_str(), m, true);
    }
  }
  renumberFrom(head, nullptr);
  return head;
}

}  // namespace

void EngineTest::SetUp() {
  installGraphics();
  releaseGraphics();
  setScreenBackend(&backend);
  setDrawingBackend(nullptr);
  Message m;
  ringInsert(ring_, "test.kvs", m);
  // ring_ now stands at the new record; keep it before the next insertion moves ring_ on.
  source_ = ring_;
  ringInsert(ring_, "ErrList", m);
  errList_ = ring_;
  errList_->bufferFlags = BUFFER_ERRLIST;
  setIncUpdate(false);
}

void EngineTest::TearDown() {
  releaseAll();
  releaseGraphics();
  setScreenBackend(nullptr);
  // The two line lists go before the ring, whose records hold the pointers to them.
  freeLines(source_->lines);
  freeLines(errList_->lines);
  freeLines(ring_);
  setIncUpdate(false);
}

void EngineTest::setIncUpdate(bool on) {
  updateSettings([on](Settings& s) { s.inc_update = on ? 1 : 0; });
}

int EngineTest::runSource(const std::string& source) {
  // The buffer keeps its line list, so that the runner sees one script
  // edited: a changed text is parsed again, as after an edit, and the
  // picture stays.
  if (!source_->lines) {
    source_->lines = bufferOf(source);
  } else if (source != lastSource_) {
    LineRecord* fresh = bufferOf(source);
    // Only the lines behind the two heads change places: the head that the runner knows keeps its
    // address, and freeing fresh then frees the old lines.
    std::swap(source_->lines->next, fresh->next);
    source_->lines->next->prev = source_->lines;
    fresh->next->prev = fresh;
    freeLines(fresh);
    if (runnerState.resetLevel == 0) runnerState.resetLevel = 1;
  }
  lastSource_ = source;
  Message m;
  freeLines(errList_->lines);
  errList_->lines = newSpecialBuffer(m);
  LineRecord* output = newSpecialBuffer(m);
  int result = 0;
  std::string message;
  printed.clear();
  runBuffers.outputListener = [this](std::string_view line) { printed.emplace_back(line); };
  runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    LineRecord* listHead = source_->lines;
    int line, column;
    result = runScript(source_, listHead, line, errList_->lines, output, column, message);
  });
  // The listener captures this fixture, so it must not stay set after the run.
  runBuffers.outputListener = nullptr;
  freeLines(output);
  // Results other than RUN_ERROR count as 0; an error whose text matches no message gives -1.
  return result == RUN_ERROR ? errorCodeOf(message) : 0;
}

int EngineTest::runMain(const std::string& body) {
  return runSource(constantsPrelude() + "\nmain()\n{\n" + body + "\n}\n");
}

std::vector<std::string> EngineTest::drawn() const {
  std::vector<std::string> out;
  for (const auto& r : backend.records())
    if (r.call == RecordingBackend::Call::Segment || r.call == RecordingBackend::Call::PathSegment)
      out.push_back(RecordingBackend::describe(r));
  return out;
}

std::vector<RecordingBackend::Record> EngineTest::segments() const {
  return backend.recordsOf(RecordingBackend::Call::Segment);
}

std::vector<DisplayNode*> nodesOf(const DisplayList& list) {
  std::vector<DisplayNode*> out;
  for (DisplayNode* n = list.first(); n; n = list.after(n)) out.push_back(n);
  return out;
}

}  // namespace kurvo::test
