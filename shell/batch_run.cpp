#include "shell/batch_run.h"

#include <cstdio>
#include <cstring>

#include "graphics/setup.h"
#include "platform/thread.h"
#include "plot/setup.h"
#include "plot/stroke_fonts.h"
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

}  // namespace

int runScriptFile(const std::string& path, const std::function<int(int)>& afterRun) {
  // A drawing run draws through the back end that draws nothing.
  installPlotting();
  FileRecord* ring = nullptr;
  Message message;
  // Text and symbols are drawn from the stroke fonts, loaded before the run
  // as the plot window's start-up does.
  if (!fontsLoaded() && !loadFonts(message)) {
    std::fprintf(stderr, "kurvo: %s\n", message.c_str());
    return 2;
  }
  // The editor opens a missing file as a new buffer; a batch run needs the file.
  uint8_t flags = 0;
  int opened = openFile(path.c_str(), flags, true, message);
  parkStream();
  if (opened != 0) {
    std::fprintf(stderr, "kurvo: %s: %s\n", path.c_str(),
                 opened == -2 ? "file not found" : message.c_str());
    return 2;
  }
  if (openIntoRing(ring, path.c_str(), "", message) != 0) {
    std::fprintf(stderr, "kurvo: %s: %s\n", path.c_str(), message.c_str());
    return 2;
  }
  FileRecord* source = ring;
  FileRecord* errList = makeSpecialBuffer(ring, "ErrList", BUFFER_ERRLIST);
  FileRecord* output = errList ? makeSpecialBuffer(ring, "Output", BUFFER_OUTPUT) : nullptr;
  if (!output) {
    std::fprintf(stderr, "kurvo: out of memory\n");
    return 2;
  }
  runBuffers.outputListener = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  };
  runnerState.columns = ErrorColumns{};
  int result = RUN_OK;
  LineRecord* listHead = source->lines;
  int errorLine = 0, errorColumn = 0;
  std::string runMessage;
  bool started = runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    result = runScript(source, listHead, errorLine, errList->lines, output->lines, errorColumn,
                       runMessage);
  });
  std::fflush(stdout);
  runBuffers.outputListener = nullptr;
  int status = 0;
  if (!started) {
    std::fprintf(stderr, "kurvo: cannot start the interpreter's thread\n");
    status = 2;
  } else if (result == RUN_ERROR) {
    printErrList(errList->lines);
    const std::string& file = runnerState.errorFile.empty() ? path : runnerState.errorFile;
    int line = runnerState.errorFile.empty() ? errorLine : runnerState.errorFileLine;
    std::fprintf(stderr, "%s:%d:%d: %s\n", file.c_str(), line, errorColumn, runMessage.c_str());
    status = 1;
  } else if (result == RUN_ERRORS_LISTED) {
    printErrList(errList->lines);
  }
  if (started && afterRun) status = afterRun(status);
  runBuffers = RunBuffers{};
  releaseAll();
  freeBuffer(source);
  freeBuffer(errList);
  freeBuffer(output);
  freeLines(ring);
  return status;
}

}  // namespace kurvo
