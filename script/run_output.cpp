#include "script/run_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/errors.h"

namespace kurvo {

RunBuffers runBuffers;

namespace {

// Inserts `text` before the end marker of the buffer starting at `top`.
LineRecord* appendToBuffer(LineRecord* top, std::string_view text) {
  if (!top) return nullptr;
  LineRecord* last = lastLine(top);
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
  LineRecord* line = appendToBuffer(runBuffers.output, text);
  if (line) line->flags = flags;
  if (runBuffers.outputListener) runBuffers.outputListener(text);
}

void appendErrListLine(std::string_view text) {
  LineRecord* line = appendToBuffer(runBuffers.errList, text);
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

}  // namespace kurvo
