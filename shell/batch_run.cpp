#include "shell/batch_run.h"

#include <cstdio>
#include <cstring>

#include "platform/thread.h"
#include "script/interpreter.h"
#include "script/run_output.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/linelist.h"

namespace kurvo {

namespace {

// A special buffer ("ErrList", "Output") after `ring`, as Exec makes them.
FileRecord* makeSpecialBuffer(FileRecord*& ring, const char* name, uint8_t flags) {
  Message message;
  if (ringInsert(ring, name, message) != 0) return nullptr;
  ring->openFlags = OPEN_READ_ONLY;
  ring->bufferFlags = flags;
  ring->endNumber = 3;
  ring->lines = newSpecialBuffer(message);
  return ring->lines ? ring : nullptr;
}

bool isReportTail(LineRecord* l) {
  // The three lines that end every report: "", the heading, "".
  return l && l->text[0] == '\0' && l->next &&
         std::strcmp(l->next->text, "Preprocessed source follows") == 0;
}

// Writes the report lines of "ErrList" (between its markers, without the
// closing heading) to standard error.
void printErrList(LineRecord* top) {
  for (LineRecord* l = top ? top->next : nullptr; l && l->next; l = l->next) {
    if (isReportTail(l)) break;
    std::fprintf(stderr, "%s\n", l->text);
  }
}

void freeBuffer(FileRecord* f) {
  if (f) freeLines(f->lines);
}

// The script's buffer and the "ErrList" and "Output" buffers Exec makes
// beside it, freed with the record.
class ScriptBuffers {
 public:
  ~ScriptBuffers() {
    freeBuffer(source);
    freeBuffer(errList);
    freeBuffer(output);
    freeLines(ring_);
  }
  // 0, or 2 after telling why on standard error.
  int open(const std::string& path) {
    // The editor opens a missing file as a new buffer; a batch run needs the file.
    Message message;
    uint8_t flags = 0;
    int opened = openFile(path.c_str(), flags, true, message);
    parkStream();
    if (opened != 0) {
      std::fprintf(stderr, "kurvo: %s: %s\n", path.c_str(),
                   opened == -2 ? "file not found" : message.c_str());
      return 2;
    }
    if (openIntoRing(ring_, path.c_str(), "", message) != 0) {
      std::fprintf(stderr, "kurvo: %s: %s\n", path.c_str(), message.c_str());
      return 2;
    }
    source = ring_;
    errList = makeSpecialBuffer(ring_, "ErrList", BUFFER_ERRLIST);
    output = errList ? makeSpecialBuffer(ring_, "Output", BUFFER_OUTPUT) : nullptr;
    if (!output) {
      std::fprintf(stderr, "kurvo: out of memory\n");
      return 2;
    }
    return 0;
  }

  FileRecord* source = nullptr;
  FileRecord* errList = nullptr;
  FileRecord* output = nullptr;

 private:
  FileRecord* ring_ = nullptr;
};

struct RunOutcome {
  bool started = false;
  int result = RUN_OK;
  int errorLine = 0;
  int errorColumn = 0;
  std::string message;
};

// Runs the script on the interpreter's thread, each line of "Output" going
// to standard output as it is made.
RunOutcome runOnInterpreterThread(ScriptBuffers& buffers) {
  RunOutcome outcome;
  runBuffers.outputListener = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Also into a pipe or a file at once: a run stopped by a signal or a
    // time-out has written all it printed.
    std::fflush(stdout);
  };
  runnerState.columns = ErrorColumns{};
  LineRecord* listHead = buffers.source->lines;
  outcome.started = runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    outcome.result = runScript(buffers.source, listHead, outcome.errorLine, buffers.errList->lines,
                               buffers.output->lines, outcome.errorColumn, outcome.message);
  });
  std::fflush(stdout);
  runBuffers.outputListener = nullptr;
  return outcome;
}

// The report on standard error; the exit status.
int reportRun(const RunOutcome& outcome, const ScriptBuffers& buffers, const std::string& path) {
  if (!outcome.started) {
    std::fprintf(stderr, "kurvo: cannot start the interpreter's thread\n");
    return 2;
  }
  if (outcome.result == RUN_ERROR) {
    printErrList(buffers.errList->lines);
    const std::string& file = runnerState.errorFile.empty() ? path : runnerState.errorFile;
    int line = runnerState.errorFile.empty() ? outcome.errorLine : runnerState.errorFileLine;
    std::fprintf(stderr, "%s:%d:%d: %s\n", file.c_str(), line, runnerState.errorSourceColumn,
                 outcome.message.c_str());
    return 1;
  }
  if (outcome.result == RUN_ERRORS_LISTED) printErrList(buffers.errList->lines);
  return 0;
}

}  // namespace

int runScriptFile(const std::string& path, const std::function<int(int)>& afterRun) {
  ScriptBuffers buffers;
  if (int status = buffers.open(path)) return status;
  RunOutcome outcome = runOnInterpreterThread(buffers);
  int status = reportRun(outcome, buffers, path);
  if (outcome.started && afterRun) status = afterRun(status);
  runBuffers = RunBuffers{};
  // The kept program points into the script's buffer, which goes now.
  releaseAll();
  return status;
}

}  // namespace kurvo
