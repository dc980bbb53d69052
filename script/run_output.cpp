#include "script/run_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/errors.h"

namespace kurvo {

RunBuffers runBuffers;

namespace {

// The last line of a buffer as the run's appends left it, so that an
// append need not walk the whole buffer; known only while a run owns the
// buffers (outside one, a buffer may be freed and another made in its place).
struct KnownEnd {
  LineRecord* top = nullptr;
  LineRecord* last = nullptr;
};
KnownEnd outputEnd, errListEnd;
bool endsKnown = false;

LineRecord* lastLineOf(LineRecord* top, KnownEnd& known) {
  LineRecord* from = endsKnown && known.top == top && known.last ? known.last : top;
  LineRecord* last = lastLine(from);
  known = {top, last};
  return last;
}

// Inserts `text` before the end marker of the buffer starting at `top`.
LineRecord* appendToBuffer(LineRecord* top, KnownEnd& known, std::string_view text) {
  if (!top) return nullptr;
  LineRecord* last = lastLineOf(top, known);
  bool hasEnd = last != top && last->text && std::strcmp(last->text, kEndMarker) == 0;
  LineRecord* cursor = last;
  LineRecord* head = top;
  Message message;
  std::string copy(text);
  if (insertLine(cursor, head, copy.c_str(), message, !hasEnd) != 0) raiseError(ERR_OUT_OF_MEMORY);
  cursor->flags = top->flags;  // read only, as the buffer is
  return cursor;
}

std::string formatLine(const char* format, va_list args) {
  char line[80];
  std::vsnprintf(line, sizeof line, format, args);
  return line;
}

}  // namespace

void appendOutputLine(std::string_view text, uint8_t flags) {
  LineRecord* line = appendToBuffer(runBuffers.output, outputEnd, text);
  if (line) line->flags = flags;
  if (runBuffers.outputListener) runBuffers.outputListener(text);
}

void appendErrListLine(std::string_view text) {
  LineRecord* line = appendToBuffer(runBuffers.errList, errListEnd, text);
  if (!line) return;
  line->number = 0;
  line->changes = 1;
  if (runBuffers.errListFile) ++runBuffers.errListFile->endNumber;
}

void outputPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = formatLine(format, args);
  va_end(args);
  appendOutputLine(line, kReportLineFlags);
}

void errListPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = formatLine(format, args);
  va_end(args);
  appendErrListLine(line);
}

int32_t bufferLineCount(LineRecord* top) { return countLines(top); }

void keepBufferEnds(bool keep) {
  endsKnown = keep;
  outputEnd = errListEnd = KnownEnd{};
}

}  // namespace kurvo
