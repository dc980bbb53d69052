/*
 * Carries the work that built-ins share: reading arguments from the call, converting them, passing
 * back a result, and handling script texts and numbers. Each fetch consumes the delimiters that
 * belong to its argument, so a built-in must fetch in list order and name the right position. Text
 * access goes through locateText, which turns a char descriptor into a bounded byte range that the
 * readers and writers stay inside. Formatting and scanning share one "C" locale object, so their
 * output and input do not follow the user's settings.
 */
#include "script/builtins.h"

#include <locale.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

// --- Arguments -----------------------------------------------------------------

void convertArgument(ValueCell& cell, TypeCode given, TypeCode wanted) {
  // Integer targets take only an int, while floating targets take any arithmetic value. A pointer
  // returns early because its cell is already in final form and must not reach convertValue.
  switch (wanted) {
    case TYPE_INT:
    case TYPE_CHAR:
      if (given != TYPE_INT) raiseError(ERR_TYPE_MISMATCH);
      break;
    case TYPE_FLOAT:
    case TYPE_DOUBLE:
      if (!isArithmetic(given)) raiseError(ERR_TYPE_MISMATCH);
      break;
    case TYPE_POINTER:
      if (given != TYPE_POINTER) raiseError(ERR_POINTER_EXPECTED);
      return;
    default:
      raiseError(ERR_TYPE_MISMATCH);
  }
  convertValue(given, wanted, cell);
}

TypeCode fetchArg(ValueCell& cell, TypeCode type, ArgPosition position) {
  // ARG_ONLY both opens and closes the list, so a single argument checks both parentheses.
  bool opens = position == ARG_FIRST || position == ARG_ONLY;
  bool closes = position == ARG_LAST || position == ARG_ONLY;
  if (opens) expectDelimiter('(', ERR_PARENS_EXPECTED);
  TypeCode given = evalArgument(cell);
  // Conversion comes before the closing delimiter is read, so a wrong type is reported ahead of a
  // missing `,` or `)`.
  convertArgument(cell, given, type);
  if (closes)
    expectDelimiter(')', ERR_PARENS_EXPECTED);
  else
    expectDelimiter(',', ERR_PARAMETER);
  return type;
}

int32_t fetchInt(ArgPosition position) {
  ValueCell cell;
  fetchArg(cell, TYPE_INT, position);
  return cell.i;
}

double fetchDouble(ArgPosition position) {
  ValueCell cell;
  fetchArg(cell, TYPE_DOUBLE, position);
  return cell.d;
}

ValueDescriptor* fetchPointer(ArgPosition position) {
  ValueCell cell;
  fetchArg(cell, TYPE_POINTER, position);
  return cell.target;
}

// --- Results -------------------------------------------------------------------

ValueDescriptor* makeResult(const ValueCell& cell, TypeCode type) {
  // One descriptor per thread serves every call: the caller reads it before
  // any other built-in returns.
  thread_local ValueDescriptor result;
  ValueDescriptor* d = &result;
  // The descriptor is reused, so it is set up again for this type before the value goes in.
  makeScalar(*d, type, 0);
  switch (type) {
    case TYPE_CHAR:
      d->cell.c = cell.c;
      break;
    case TYPE_INT:
      d->cell.i = cell.i;
      break;
    case TYPE_FLOAT:
      d->cell.f = cell.f;
      break;
    case TYPE_DOUBLE:
      d->cell.d = cell.d;
      break;
    case TYPE_POINTER:
      d->cell.target = cell.target;
      // A carried size of 0 means none was given, and the size set by makeScalar stays.
      if (cell.carriedSize) d->size = static_cast<int16_t>(cell.carriedSize);
      break;
    default:
      break;
  }
  return d;
}

ValueDescriptor* makeIntResult(int32_t value) { return makeResult(intCell(value), TYPE_INT); }

ValueDescriptor* makeDoubleResult(double value) {
  ValueCell cell{};
  cell.d = value;
  return makeResult(cell, TYPE_DOUBLE);
}

// --- Texts ---------------------------------------------------------------------

namespace {

// The storage checks, reporting the error code instead of raising it.
int locateText(const ValueDescriptor* target, TextStorage& storage) {
  if (!target || target->type != TYPE_CHAR) return ERR_QUOTE_EXPECTED;
  // A lone char keeps its byte inside the descriptor, so the capacity is 1: it can be read, but
  // only an empty text can be stored there.
  if (target->ownCell) {
    if (target->offset != 0) return ERR_INDEX_RANGE;
    storage = {const_cast<char*>(reinterpret_cast<const char*>(&target->cell.c)), 1};
    return ERR_NONE;
  }
  const Block* b = target->block;
  if (!blockData(target)) return ERR_NULL_POINTER;
  if (b->type != TYPE_CHAR) return ERR_QUOTE_EXPECTED;
  // An offset equal to the count is allowed and gives capacity 0: reading yields an empty text and
  // every write raises the range error.
  if (target->offset < 0 || target->offset > b->count) return ERR_INDEX_RANGE;
  // With a block of 10 and an offset of 4, the range starts at the fifth byte and holds 6.
  storage = {static_cast<char*>(b->data) + target->offset,
             static_cast<size_t>(b->count - target->offset)};
  return ERR_NONE;
}

}  // namespace

TextStorage textStorage(const ValueDescriptor* target) {
  TextStorage storage{};
  int error = locateText(target, storage);
  if (error) raiseError(error);
  return storage;
}

bool tryTextStorage(const ValueDescriptor* target, TextStorage& storage) {
  return locateText(target, storage) == ERR_NONE;
}

namespace {

// The length of the text in the storage: up to its NUL, or all of it.
size_t textLength(const TextStorage& s) {
  // The search stops at the capacity, so a text without a NUL does not read past its block.
  const void* nul = std::memchr(s.data, '\0', s.capacity);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s.data) : s.capacity;
}

// Writes `text` and a NUL at `at` in the storage, when both fit.
void writeText(const TextStorage& s, size_t at, std::string_view text) {
  // The `>=` keeps room for the NUL: a capacity of 4 takes "abc" (0 + 3 < 4) but refuses "abcd".
  if (at + text.size() >= s.capacity) raiseError(ERR_INDEX_RANGE);
  std::memcpy(s.data + at, text.data(), text.size());
  s.data[at + text.size()] = '\0';
}

}  // namespace

std::string scriptText(const ValueDescriptor* target) {
  TextStorage s = textStorage(target);
  // The result is a copy, so later writes to the script's storage do not change it.
  return std::string(s.data, textLength(s));
}

void storeScriptText(const ValueDescriptor* target, std::string_view text) {
  writeText(textStorage(target), 0, text);
}

void appendScriptText(const ValueDescriptor* target, std::string_view tail) {
  TextStorage s = textStorage(target);
  writeText(s, textLength(s), tail);
}

ValueDescriptor* fetchTextTarget(ArgPosition position) {
  ValueDescriptor* target = fetchPointer(position);
  // Only the type is checked here; missing storage or a bad offset shows up when the text is read
  // or written.
  if (!target || target->type != TYPE_CHAR) raiseError(ERR_QUOTE_EXPECTED);
  return target;
}

std::string fetchText(ArgPosition position) { return scriptText(fetchTextTarget(position)); }

// --- Formatting ----------------------------------------------------------------

namespace {

locale_t cLocale() {
  // Created once on first use and kept for the life of the program; null if the system cannot
  // provide it, which the users below test for.
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// Switches the calling thread to the "C" locale for the guard's lifetime.
class CLocaleScope {
 public:
  // uselocale affects the calling thread only and returns the locale it replaces. Without a "C"
  // locale nothing is switched, and the null tells the destructor to restore nothing.
  CLocaleScope() : previous_(cLocale() ? uselocale(cLocale()) : nullptr) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

namespace {

// vsnprintf in the "C" locale into `size` bytes at `out`; the length of
// what it wrote up to the first NUL.
size_t formatInto(char* out, size_t size, const char* format, va_list args) {
  {
    CLocaleScope scope;
    std::vsnprintf(out, size, format, args);
  }
  return std::strlen(out);
}

}  // namespace

std::string formatInCLocale(size_t limit, const char* format, ...) {
  // One byte more than the limit leaves room for the NUL that vsnprintf writes; the resize below
  // then drops the unused tail.
  std::string out(limit + 1, '\0');
  va_list args;
  va_start(args, format);
  out.resize(formatInto(out.data(), out.size(), format, args));
  va_end(args);
  return out;
}

void appendInCLocale(std::string& out, size_t limit, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // The size passed never exceeds the buffer: a limit of 79 gives 80 bytes, and anything from 255
  // up gives 256.
  size_t length = formatInto(text, std::min(limit + 1, sizeof text), format, args);
  va_end(args);
  out.append(text, length);
}

double scanDouble(const char* text) {
  // Without a "C" locale object the number is read under the current locale instead.
  if (!cLocale()) return std::strtod(text, nullptr);
  return strtod_l(text, nullptr, cLocale());
}

// --- Context -------------------------------------------------------------------

uint32_t takeLineItem() { return lexer.lineItemCount++; }

}  // namespace kurvo
