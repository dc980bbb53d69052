// The report of a script variable, array or macro that the user inspects by
// name, built from the interpreter's tables as they stand (the executing
// function's locals at a breakpoint, globals, macros).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/linelist.h"

namespace kurvo {

// One line of a report: its text (at most 255 characters) and the line
// number it carries in the report buffer.  Every report line counts as
// changed.
struct ReportLine {
  std::string text;
  int32_t number;
};

inline constexpr size_t kReportLineLimit = 255;

// The report for `name` (leading `*`s dereference that many pointer levels
// and show the element reached, by its own type).  On failure copies the
// message into `message` and returns nothing.  Never raises a script error
// and leaves the interpreter's state as it was.
std::optional<std::vector<ReportLine>> describeValue(std::string_view name, Message& message);

// Hooks the program fills in: the macro table's replacement text of a name
// (the preprocessor's), the display of a finished report in a buffer named
// by `title`, and the status-line message of a failed one.
struct ValueDisplayHooks {
  std::function<void(const std::string& title, const std::vector<ReportLine>& lines)> showReport;
  std::function<void(const std::string& message)> showMessage;
};

extern ValueDisplayHooks valueDisplayHooks;

// Builds the report for `name` and hands it to showReport under the title
// "data value(s) of NAME", or the failure message to showMessage.  Returns
// whether a report was made.
bool showValue(std::string_view name);

}  // namespace kurvo
