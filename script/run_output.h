// The "Output" and "ErrList" buffers of the current run: report lines and
// what the output built-ins print are appended to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "text/linelist.h"

namespace kurvo {

struct RunBuffers {
  LineRecord* output = nullptr;       // top marker of "Output"
  LineRecord* errList = nullptr;      // top marker of "ErrList"
  FileRecord* errListFile = nullptr;  // its record, whose line count follows
  // Told of every line appended to "Output" (the batch modes print them).
  std::function<void(std::string_view)> outputListener;
};

extern RunBuffers runBuffers;

// Flags byte of lines the output built-ins append, and of outputPrintf's.
inline constexpr uint8_t kPrintedLineFlags = 65;
inline constexpr uint8_t kReportLineFlags = 1;

// Appends a line before the buffer's end marker (or at its end when it has
// none); raises error 26 when memory runs out.
void appendOutputLine(std::string_view text, uint8_t flags);
void appendErrListLine(std::string_view text);

// Formatted report lines, at most 79 characters each.
void outputPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errListPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Between keepBufferEnds(true) and keepBufferEnds(false) the buffers of
// runBuffers stay in place and only the appends above add lines to them
// (the run owns them): appending then takes constant time.
void keepBufferEnds(bool keep);

// Number of lines in a buffer, markers included.
int32_t bufferLineCount(LineRecord* top);

}  // namespace kurvo
