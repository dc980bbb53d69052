/*
 * Turns a name typed by the user into numbered text lines describing the value behind it.
 * describeValue runs buildReport, which splits off leading stars, finds a variable or macro, and
 * formats it as one line or, for an array, as rows with column ranges. The helpers signal failure
 * by throwing ReportFailure, and describeValue turns that, script errors and memory exhaustion
 * into a message. Lines gather in a local Report, so a failure halfway discards what was already
 * added. showValue sits on top and passes the outcome to whichever hook is set.
 */
#include "script/variable_display.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "script/builtins.h"
#include "script/errors.h"
#include "script/lexer.h"
#include "script/preprocessor.h"
#include "script/values.h"

namespace kurvo {

// Both hooks start empty, and showValue tests each one before calling it, so a program that sets
// neither still gets the return value.
ValueDisplayHooks valueDisplayHooks;

namespace {

// Report lines are numbered from 2: they follow the first line of the
// buffer they are shown in.
constexpr int32_t kFirstReportLine = 2;

// Collects lines in display order. A line's number comes from its position, so the third line
// added gets number 4.
class Report {
 public:
  void add(std::string text) {
    // Cuts an overlong line here as well, so the limit holds for every line whichever way its text
    // was built.
    if (text.size() > kReportLineLimit) text.resize(kReportLineLimit);
    lines_.push_back(ReportLine{std::move(text), kFirstReportLine + int32_t(lines_.size())});
  }
  // Moves the lines out, so call it once, after the last add.
  std::vector<ReportLine> take() { return std::move(lines_); }

 private:
  std::vector<ReportLine> lines_;
};

// A failed report: the message the user sees.
struct ReportFailure {
  // Only the pointer is kept, so the text must outlive the throw; the string literals used here
  // do.
  const char* message;
};

const char* typeName(TypeCode t) {
  switch (t) {
    case TYPE_CHAR:
      return "char";
    case TYPE_INT:
      return "int";
    case TYPE_FLOAT:
      return "float";
    case TYPE_DOUBLE:
      return "double";
    default:
      return "unknown";
  }
}

// One line for a single value. The type picks which field of the cell is read, so `t` must be the
// type that loadElement returned for `v`.
std::string scalarLine(const std::string& name, TypeCode t, const ValueCell& v) {
  switch (t) {
    case TYPE_CHAR:
      return formatInCLocale(kReportLineLimit, "char %s = %c", name.c_str(), v.c);
    case TYPE_INT:
      return formatInCLocale(kReportLineLimit, "int %s = %d", name.c_str(), v.i);
    case TYPE_FLOAT:
      return formatInCLocale(kReportLineLimit, "float %s = %15e", name.c_str(), double(v.f));
    case TYPE_DOUBLE:
      return formatInCLocale(kReportLineLimit, "double %s = %15le", name.c_str(), v.d);
    case TYPE_POINTER:
      return formatInCLocale(kReportLineLimit, "pointer %s = %x", name.c_str(),
                             pointerIdentity(v.target));
    default:
      throw ReportFailure{"unknown type"};
  }
}

// One array element with a space on each side. The value arrives as a double and is converted back
// to the element's own type, so an int 5 prints as " 5 " and not in exponent form.
std::string elementText(TypeCode t, double v) {
  switch (t) {
    case TYPE_CHAR:
      return formatInCLocale(kReportLineLimit, " %c ", int(static_cast<int8_t>(v)));
    case TYPE_INT:
      return formatInCLocale(kReportLineLimit, " %d ", static_cast<int32_t>(v));
    case TYPE_FLOAT:
      return formatInCLocale(kReportLineLimit, " %15e ", double(float(v)));
    default:
      return formatInCLocale(kReportLineLimit, " %15le ", v);
  }
}

// Widens an element to double so that one pair of comparisons serves all the arithmetic types. A
// double holds every char, 32-bit int and float exactly, so nothing is lost before elementText
// converts it back.
double elementValue(const ValueDescriptor* d, int32_t index) {
  ValueCell v;
  switch (loadElement(v, d, index)) {
    case TYPE_CHAR:
      return v.c;
    case TYPE_INT:
      return v.i;
    case TYPE_FLOAT:
      return v.f;
    default:
      return v.d;
  }
}

// Appends `piece` unless it would make the line longer than a report line.
bool appendPiece(std::string& line, const std::string& piece) {
  // A piece goes in whole or not at all, so a number is never cut in the middle. Float and double
  // pieces are 17 characters wide, so exactly 15 of them fill the 255.
  if (line.size() + piece.size() > kReportLineLimit) return false;
  line += piece;
  return true;
}

// The text of a `char` array, up to its NUL or the end of its storage.
std::string arrayText(const ValueDescriptor* target) {
  TextStorage s;
  // A target with no text storage shows as an empty string instead of failing the report.
  // Otherwise the capacity is tested before each character is read, so an 8-character array
  // without a NUL gives 8 characters and no read beyond them.
  if (!tryTextStorage(target, s)) return std::string();
  size_t length = 0;
  while (length < s.capacity && s.data[length] != '\0') ++length;
  return std::string(s.data, length);
}

// The limits start inverted so that the first value replaces both: after a 7, min and max are both
// 7. The lower start is -DBL_MAX because DBL_MIN is a tiny positive number and would be wrong for
// a column of negatives.
struct ColumnRange {
  double min = DBL_MAX;
  double max = -DBL_MAX;
  bool shown = false;
};

// The rows of an array, one line each; the ranges collect the displayed elements.
void addRows(Report& report, const ValueDescriptor* target, int32_t rows, int32_t columns,
             std::vector<ColumnRange>& ranges) {
  for (int32_t r = 0; r < rows; ++r) {
    std::string line;
    for (int32_t c = 0; c < columns; ++c) {
      // Elements are stored row by row: with 3 columns, row 2 and column 1 is element 7.
      double v = elementValue(target, r * columns + c);
      // An element that does not fit is left out of its column's range too, so the minima and
      // maxima describe only what the rows show.
      if (!appendPiece(line, elementText(target->type, v))) continue;
      ColumnRange& range = ranges[c];
      range.min = std::min(range.min, v);
      range.max = std::max(range.max, v);
      range.shown = true;
    }
    report.add(std::move(line));
  }
}

void addRangeLine(Report& report, const char* title, TypeCode t,
                  const std::vector<ColumnRange>& ranges, bool minima) {
  report.add(" ");
  report.add(title);
  std::string line;
  // Columns that never fitted in any row still hold their starting limits, and `shown` keeps those
  // out of the line.
  for (const ColumnRange& range : ranges)
    if (range.shown) appendPiece(line, elementText(t, minima ? range.min : range.max));
  report.add(std::move(line));
}

void addArray(Report& report, const std::string& name, const ValueDescriptor* target) {
  // A column count of zero or less is taken as 1, which also keeps the division below defined. A
  // count of 12 with 3 columns gives 4 rows.
  int32_t columns = target->columns > 0 ? target->columns : 1;
  int32_t rows = target->count / columns;
  TypeCode t = target->type;
  // A char array with a single row or column is shown as text; one with several of both goes
  // through the element rows below.
  if (t == TYPE_CHAR && (columns == 1 || rows == 1)) {
    report.add(formatInCLocale(kReportLineLimit, "string %s = %s", name.c_str(),
                               arrayText(target).c_str()));
    return;
  }
  if (!isArithmetic(t)) throw ReportFailure{"unknown type"};
  report.add(formatInCLocale(kReportLineLimit, "array %s has %d cols and %d rows", name.c_str(),
                             columns, rows));
  report.add(formatInCLocale(kReportLineLimit, "a total of %d elements of type %s", target->count,
                             typeName(t)));
  report.add(" ");
  std::vector<ColumnRange> ranges(static_cast<size_t>(columns));
  addRows(report, target, rows, columns, ranges);
  addRangeLine(report, "min value of each column", t, ranges, true);
  addRangeLine(report, "max value of each column", t, ranges, false);
}

// Follows `stars` pointer levels from the variable's value.
TypeCode dereference(TypeCode t, ValueCell& v, size_t stars) {
  // Each level replaces `v` with the first element of what it pointed to, and `t` with that
  // element's type. Both tests come before the load: a value that is not a pointer has no target
  // to follow, and a null one leads nowhere.
  for (size_t level = 0; level < stars; ++level) {
    if (t != TYPE_POINTER) throw ReportFailure{"not a pointer"};
    if (!v.target) throw ReportFailure{"null pointer"};
    const ValueDescriptor* target = v.target;
    t = loadElement(v, target, 0);
  }
  return t;
}

void buildReport(Report& report, std::string_view name) {
  size_t stars = name.find_first_not_of('*');
  // For a name made only of stars the search finds nothing. Using the full length makes `plain`
  // empty, whereas substr(npos) would throw std::out_of_range, which describeValue does not catch.
  if (stars == std::string_view::npos) stars = name.size();
  std::string plain(name.substr(stars));
  int32_t hash = nameHash(plain);
  // Locals are searched first, then globals, then macros, so a local hides a global of the same
  // name. For a macro the stars have no effect: "*N" gives the same line as "N".
  const ValueDescriptor* d = findLocal(hash);
  if (!d) d = variables.globals.find(hash);
  if (!d) {
    const Macro* macro = lookupMacro(plain);
    if (!macro) throw ReportFailure{"not a variable, or out of scope"};
    report.add(formatInCLocale(kReportLineLimit, "define %s = %s", plain.c_str(),
                               macro->replacement.c_str()));
    return;
  }
  // Read without touching the evaluator's last variable: a breakpoint can
  // stop the run in the middle of an expression.
  ValueCell v;
  TypeCode t = loadElement(v, d, 0);
  // With stars the full name is kept in the line: "*p", where p points to an int 5, gives "int *p
  // = 5". This branch comes first, so a pointer reached through stars prints as a pointer even if
  // it leads to an array.
  if (stars > 0) {
    t = dereference(t, v, stars);
    report.add(scalarLine(std::string(name), t, v));
  } else if (t == TYPE_POINTER && v.target && v.target->count > 1) {
    addArray(report, plain, v.target);
  } else {
    report.add(scalarLine(plain, t, v));
  }
}

}  // namespace

// The catches cover failures raised here, errors raised by the interpreter's own functions, and
// memory running out while a large array is formatted.
std::optional<std::vector<ReportLine>> describeValue(std::string_view name, Message& message) {
  Report report;
  try {
    buildReport(report, name);
  } catch (const ReportFailure& f) {
    setMessage(message, f.message);
    return std::nullopt;
  } catch (const ScriptError& e) {
    setMessage(message, errorMessage(e.code()));
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    setMessage(message, "out of memory");
    return std::nullopt;
  }
  return report.take();
}

bool showValue(std::string_view name) {
  Message message;
  std::optional<std::vector<ReportLine>> lines = describeValue(name, message);
  if (!lines) {
    // Calling an empty std::function throws std::bad_function_call, hence the test before each
    // hook.
    if (valueDisplayHooks.showMessage) valueDisplayHooks.showMessage(message);
    return false;
  }
  if (valueDisplayHooks.showReport)
    valueDisplayHooks.showReport("data value(s) of " + std::string(name), *lines);
  return true;
}

}  // namespace kurvo
