/*
 * Provides the C library functions that scripts can call: mathematics, strings, memory, line
 * output and printf-style formatting. Each built-in reads its own arguments through the fetch
 * functions, does its work on plain C++ values and returns a result descriptor. The mathematical
 * kernels are separate from argument reading, so compiled calls can use them directly. printf and
 * sprintf share formatArgs, which cuts the format into pieces first and then evaluates and formats
 * one argument at a time. Two tables at file scope link script names to functions and functions to
 * kernels.
 */
#include "script/clibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/run_output.h"

namespace kurvo {

namespace {

// Longest line print writes, and longest text formatArgs builds (the
// 256-byte buffers of printf and sprintf).
constexpr size_t kPrintLineLimit = 255;
constexpr size_t kFormattedLimit = 255;
// Longest text of one conversion.
constexpr size_t kConversionLimit = 79;
// Widths and precisions above this count as this: the text is cut long
// before such a field ends, and what is kept stays the same.
constexpr int kFieldLimit = 255;

// --- Mathematics -----------------------------------------------------------------

ValueDescriptor* unaryMath(double (*f)(double)) {
  return makeDoubleResult(f(fetchDouble(ARG_ONLY)));
}

ValueDescriptor* binaryMath(double (*f)(double, double)) {
  // Two separate statements fix the order: each fetch consumes tokens, and C++ leaves the
  // evaluation order of call arguments open.
  double a = fetchDouble(ARG_FIRST);
  double b = fetchDouble(ARG_LAST);
  return makeDoubleResult(f(a, b));
}

// Raises error 41 unless lo <= x <= hi (a NaN is never inside).
double checkedRange(double x, double lo, double hi) {
  if (!(x >= lo && x <= hi)) raiseError(ERR_OUT_OF_RANGE);
  return x;
}

ValueDescriptor* builtinAbs() {
  int32_t v = fetchInt(ARG_ONLY);
  // Wraps like the interpreter's integers: abs of the most negative int is itself.
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  // For -5 the cast gives 4294967291, and subtracting that from 0u wraps round to 5.
  return makeIntResult(static_cast<int32_t>(magnitude));
}

// The mathematical kernels, shared with compiled calls (mathBuiltinOf).
double acosKernel(double x) { return std::acos(checkedRange(x, -1.0, 1.0)); }
double asinKernel(double x) { return std::asin(checkedRange(x, -1.0, 1.0)); }
double atanKernel(double x) { return std::atan(x); }
double atan2Kernel(double y, double x) { return std::atan2(y, x); }
double ceilKernel(double x) { return std::ceil(x); }
double cosKernel(double x) { return std::cos(x); }
double expKernel(double x) { return std::exp(x); }
double fabsKernel(double x) { return std::fabs(x); }
double floorKernel(double x) { return std::floor(x); }
double fmodKernel(double x, double y) { return std::fmod(x, y); }
// No range check here, unlike acos, asin and sqrt: 0 gives minus infinity and a negative number
// gives NaN as the result.
double logKernel(double x) { return std::log(x); }
double log10Kernel(double x) { return std::log10(x); }
double powKernel(double x, double y) { return std::pow(x, y); }
double sinKernel(double x) { return std::sin(x); }
// With infinity as the upper bound only negative numbers and NaN are refused.
double sqrtKernel(double x) { return std::sqrt(checkedRange(x, 0.0, INFINITY)); }
double tanKernel(double x) { return std::tan(x); }

// A built-in takes no parameters and is recognised by its address, so each kernel needs a wrapper
// of its own.
ValueDescriptor* builtinAcos() { return unaryMath(acosKernel); }
ValueDescriptor* builtinAsin() { return unaryMath(asinKernel); }
ValueDescriptor* builtinAtan() { return unaryMath(atanKernel); }
ValueDescriptor* builtinAtan2() { return binaryMath(atan2Kernel); }
ValueDescriptor* builtinCeil() { return unaryMath(ceilKernel); }
ValueDescriptor* builtinCos() { return unaryMath(cosKernel); }
ValueDescriptor* builtinExp() { return unaryMath(expKernel); }
ValueDescriptor* builtinFabs() { return unaryMath(fabsKernel); }
ValueDescriptor* builtinFloor() { return unaryMath(floorKernel); }
ValueDescriptor* builtinFmod() { return binaryMath(fmodKernel); }
ValueDescriptor* builtinLog() { return unaryMath(logKernel); }
ValueDescriptor* builtinLog10() { return unaryMath(log10Kernel); }
ValueDescriptor* builtinPow() { return binaryMath(powKernel); }
ValueDescriptor* builtinSin() { return unaryMath(sinKernel); }
ValueDescriptor* builtinSqrt() { return unaryMath(sqrtKernel); }
ValueDescriptor* builtinTan() { return unaryMath(tanKernel); }

struct MathRow {
  BuiltinFunction builtin;
  // Exactly one of the two pointers is set: the first for a kernel of one argument, the second for
  // one of two.
  MathBuiltin kernel;
};

// Pairs each wrapper with the kernel it calls, so both ways of calling compute the same value. A
// wrapper without a row here is not found by mathBuiltinOf.
const MathRow kMathRows[] = {
    {builtinAcos, {acosKernel, nullptr}},   {builtinAsin, {asinKernel, nullptr}},
    {builtinAtan, {atanKernel, nullptr}},   {builtinAtan2, {nullptr, atan2Kernel}},
    {builtinCeil, {ceilKernel, nullptr}},   {builtinCos, {cosKernel, nullptr}},
    {builtinExp, {expKernel, nullptr}},     {builtinFabs, {fabsKernel, nullptr}},
    {builtinFloor, {floorKernel, nullptr}}, {builtinFmod, {nullptr, fmodKernel}},
    {builtinLog, {logKernel, nullptr}},     {builtinLog10, {log10Kernel, nullptr}},
    {builtinPow, {nullptr, powKernel}},     {builtinSin, {sinKernel, nullptr}},
    {builtinSqrt, {sqrtKernel, nullptr}},   {builtinTan, {tanKernel, nullptr}},
};

// --- Strings -------------------------------------------------------------------------

ValueDescriptor* builtinStrcpy() {
  ValueDescriptor* dst = fetchTextTarget(ARG_FIRST);
  // The source is copied before the target is written, so overlapping texts such as strcpy(s, s +
  // 1) come out whole.
  std::string text = fetchText(ARG_LAST);
  storeScriptText(dst, text);
  // The result is int 0, not the target pointer as in C.
  return makeIntResult(0);
}

ValueDescriptor* builtinStrcat() {
  ValueDescriptor* dst = fetchTextTarget(ARG_FIRST);
  std::string tail = fetchText(ARG_LAST);
  // Both texts are read before anything is written, so strcat(s, s) is safe.
  appendScriptText(dst, tail);
  return makeIntResult(0);
}

ValueDescriptor* builtinStrlen() {
  // A text without a NUL counts up to the end of its block.
  return makeIntResult(static_cast<int32_t>(fetchText(ARG_ONLY).size()));
}

ValueDescriptor* builtinAtoi() {
  std::string text = fetchText(ARG_ONLY);
  // Leading white space is skipped and reading stops at the first character that does not fit: "
  // 12abc" gives 12, and a text without a number gives 0.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  // Out-of-range numbers give the nearest int.
  v = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
  return makeIntResult(static_cast<int32_t>(v));
}

// The temporary string lives until the whole expression ends, so the pointer from c_str() is still
// valid while scanDouble reads it.
ValueDescriptor* builtinAtof() { return makeDoubleResult(scanDouble(fetchText(ARG_ONLY).c_str())); }

// --- Memory --------------------------------------------------------------------------

ValueDescriptor* builtinMalloc() {
  ValueCell result{};
  result.target = allocateChars(fetchInt(ARG_ONLY));
  // Makes the result descriptor report an element size of one byte, matching the char block.
  result.carriedSize = 1;
  return makeResult(result, TYPE_POINTER);
}

ValueDescriptor* builtinFree() {
  freeChars(fetchPointer(ARG_ONLY));
  return makeIntResult(0);
}

ValueDescriptor* builtinSizeof() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  // The argument is a type name, not an expression, so it must be read as a token; the reader has
  // to be placed there first.
  readArgumentTokens();
  if (nextToken() != TK_TYPE) raiseError(ERR_TYPE_EXPECTED);
  // Saved now, because reading the `)` replaces the current token.
  int32_t type = lexer.tokenValue;
  expectDelimiter(')', ERR_PARENS_EXPECTED);
  // char and double have their own sizes and every other type name counts as 4. Only a bare type
  // name is accepted: the `*` in `sizeof(char *)` fails the test for `)`.
  switch (type) {
    case HASH_CHAR:
      return makeIntResult(1);
    case HASH_DOUBLE:
      return makeIntResult(8);
    default:
      return makeIntResult(4);
  }
}

// --- Output --------------------------------------------------------------------------

void printLine(std::string text, size_t limit) {
  // The text is taken by value so that it can be cut here without touching the caller's copy.
  if (text.size() > limit) text.resize(limit);
  appendOutputLine(text, kPrintedLineFlags);
}

// Formats one value for print by its type alone. A char appears as its number, so 'A' held as a
// char gives 65; %g keeps six significant digits, so 3.14159265 gives 3.14159; a pointer gives its
// identity in hexadecimal.
std::string printedValue(TypeCode t, const ValueCell& v) {
  switch (t) {
    case TYPE_CHAR:
      return formatInCLocale(kPrintLineLimit, "%d", int(v.c));
    case TYPE_INT:
      return formatInCLocale(kPrintLineLimit, "%d", int(v.i));
    case TYPE_FLOAT:
      return formatInCLocale(kPrintLineLimit, "%g", double(v.f));
    case TYPE_DOUBLE:
      return formatInCLocale(kPrintLineLimit, "%g", v.d);
    case TYPE_POINTER:
      return formatInCLocale(kPrintLineLimit, "%x", pointerIdentity(v.target));
    default:
      return std::string();
  }
}

ValueDescriptor* builtinPrint() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  std::string line;
  bool first = true;
  int delimiter;
  do {
    ValueCell v;
    TypeCode t = evalArgument(v);
    // Once the line is past the limit, later arguments are still evaluated, for their side effects
    // and to read the list to its end, but no longer formatted. `print(1, 2.5)` builds "1 , 2.5".
    if (line.size() <= kPrintLineLimit) {
      if (!first) line += " , ";
      line += printedValue(t, v);
    }
    first = false;
    delimiter = nextDelimiter();
  } while (delimiter == ',');
  // nextDelimiter gives 0 for a token that is not a delimiter, so this also catches a list that
  // breaks off in something else.
  if (delimiter != ')') raiseError(ERR_PARENS_EXPECTED);
  printLine(std::move(line), kPrintLineLimit);
  return makeIntResult(0);
}

ValueDescriptor* builtinPuts() {
  printLine(fetchText(ARG_ONLY), kFormattedLimit);
  return makeIntResult(0);
}

ValueDescriptor* builtinPrintf() {
  // The format is followed by `,` even without arguments (`printf("done",)`);
  // a second `,` directly after it is passed over.
  std::string format = fetchText(ARG_FIRST);
  acceptDelimiter(',');
  std::string out;
  // The flag is true because fetchText with ARG_FIRST has already consumed the comma after the
  // format.
  formatArgs(out, format, true);
  printLine(std::move(out), kFormattedLimit);
  return makeIntResult(0);
}

// The format of sprintf: a variable or string constant holding a text.
std::string sprintfFormat() {
  ValueCell cell;
  // Reads a single variable or constant rather than an expression, and leaves the delimiter after
  // it unread, for builtinSprintf to test.
  if (evalVariableArgument(cell, ERR_POINTER_EXPECTED) != TYPE_POINTER)
    raiseError(ERR_POINTER_EXPECTED);
  return scriptText(cell.target);
}

ValueDescriptor* builtinSprintf() {
  ValueDescriptor* dst = fetchTextTarget(ARG_FIRST);
  std::string format = sprintfFormat();
  std::string out;
  // The comma decides whether arguments follow: after `sprintf(s, "done"` the `)` is put back, the
  // flag is false, and formatArgs reads the `)` itself.
  formatArgs(out, format, acceptDelimiter(','));
  // The target is written only after every argument has been read, so with "abc" in s, `sprintf(s,
  // "%s!", s)` stores "abc!".
  storeScriptText(dst, out);
  return makeIntResult(0);
}

ValueDescriptor* builtinExit() {
  int32_t code = fetchInt(ARG_ONLY);
  // The statement must end right after the call; this is checked before the program is stopped.
  expectDelimiter(';', ERR_SEMICOLON);
  // Leaves the script by raising an error code instead of returning, so active calls unwind as
  // they do for any error. Every nonzero code raises the same ERR_EXIT_CODE.
  raiseError(code == 0 ? ERR_EXIT : ERR_EXIT_CODE);
}

// --- formatArgs ----------------------------------------------------------------------

enum class ConversionClass { Integer, Real, Text };

// One conversion and the literal text before it.
struct FormatPiece {
  std::string literal;
  std::string conversion;  // the conversion for the C library; empty after the last one
  ConversionClass kind;
};

ConversionClass classOf(char letter) {
  // Must come first: strchr also matches the terminating NUL of its string, so '\0' would
  // otherwise pass as an integer conversion.
  if (letter == '\0') raiseError(ERR_TYPE_MISMATCH);
  if (std::strchr("diouxXc", letter)) return ConversionClass::Integer;
  if (std::strchr("eEfgG", letter)) return ConversionClass::Real;
  if (letter == 's') return ConversionClass::Text;
  // Letters outside the three groups are refused, among them length modifiers as in "%ld" and the
  // `*` of a width taken from an argument.
  raiseError(ERR_TYPE_MISMATCH);
}

// Appends the digits at `i` to `conversion`, counting values above kFieldLimit as
// kFieldLimit.
void copyFieldNumber(std::string_view format, size_t& i, std::string& conversion) {
  int value = 0;
  bool any = false;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    // Capping at every digit keeps the value from overflowing however long the number is: "1000"
    // goes 1, 10, 100, 255.
    value = std::min(kFieldLimit, value * 10 + (format[i] - '0'));
    any = true;
    ++i;
  }
  // Without digits nothing is added, so "%.f" keeps its bare point and is not changed into an
  // explicit 0.
  if (any) conversion += std::to_string(value);
}

// Reads the conversion that starts at the `%` at `i`; leaves `i` after it.
FormatPiece parseConversion(std::string_view format, size_t& i) {
  FormatPiece piece;
  piece.conversion = "%";
  ++i;
  // The NUL test is needed because strchr would find '\0' as if it were a flag. A leading 0 is
  // taken here, so "%05d" has the flag 0 and the width 5.
  while (i < format.size() && format[i] != '\0' && std::strchr("-+ #0", format[i]))
    piece.conversion += format[i++];
  copyFieldNumber(format, i, piece.conversion);
  if (i < format.size() && format[i] == '.') {
    piece.conversion += format[i++];
    copyFieldNumber(format, i, piece.conversion);
  }
  // A format that ends inside a conversion, such as "100%", gives '\0' here, which classOf
  // refuses.
  char letter = i < format.size() ? format[i++] : '\0';
  piece.kind = classOf(letter);
  piece.conversion += letter;
  return piece;
}

// Cuts the format into conversions, each with the literal text before it;
// the last piece holds the text after the last conversion.
std::vector<FormatPiece> parseFormat(std::string_view format) {
  // At least one piece results, even for an empty format. "a%d b%%%s c" gives "a" with %d, " b%"
  // with %s, and " c" with no conversion.
  std::vector<FormatPiece> pieces;
  std::string literal;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      literal += format[i++];
    } else if (i + 1 < format.size() && format[i + 1] == '%') {
      literal += '%';
      i += 2;
    } else {
      pieces.push_back(parseConversion(format, i));
      pieces.back().literal = std::move(literal);
      // A moved-from string has no defined content, so it is emptied before the next literal is
      // collected.
      literal.clear();
    }
  }
  pieces.push_back(FormatPiece{std::move(literal), std::string(), ConversionClass::Text});
  return pieces;
}

void appendInteger(std::string& out, const FormatPiece& p, TypeCode t, const ValueCell& v) {
  // The letter is the last character, since parseConversion adds it last.
  char letter = p.conversion.back();
  int32_t value;
  if (t == TYPE_CHAR) {
    value = v.c;
  } else if (t == TYPE_INT) {
    value = v.i;
  } else if (t == TYPE_POINTER && letter != 'c') {
    // A pointer prints as its identity number under every integer letter except c.
    value = static_cast<int32_t>(pointerIdentity(v.target));
  } else {
    raiseError(ERR_TYPE_MISMATCH);
  }
  // The C library reads a variable argument by the conversion's letter, so the type passed must
  // match it: -1 goes out as 4294967295 for %u and as -1 for %d.
  if (std::strchr("ouxX", letter))
    appendInCLocale(out, kConversionLimit, p.conversion.c_str(), static_cast<unsigned>(value));
  else
    appendInCLocale(out, kConversionLimit, p.conversion.c_str(), int(value));
}

void appendReal(std::string& out, const FormatPiece& p, TypeCode t, const ValueCell& v) {
  // No conversion from integers takes place: an int given to %f raises an error.
  if (t != TYPE_FLOAT && t != TYPE_DOUBLE) raiseError(ERR_TYPE_MISMATCH);
  // The type says which member of the cell holds the value; a float is widened, as variable
  // arguments require.
  double value = t == TYPE_FLOAT ? double(v.f) : v.d;
  appendInCLocale(out, kConversionLimit, p.conversion.c_str(), value);
}

void appendText(std::string& out, const FormatPiece& p, TypeCode t, const ValueCell& v) {
  // The pointer and its type are checked here; scriptText then raises its own errors for missing
  // storage or a bad offset.
  if (t != TYPE_POINTER || !v.target || v.target->type != TYPE_CHAR) raiseError(ERR_TYPE_MISMATCH);
  std::string text = scriptText(v.target);
  // Width and precision apply first, then the result is cut at 79 characters, so a longer text
  // loses its end.
  appendInCLocale(out, kConversionLimit, p.conversion.c_str(), text.c_str());
}

void appendConversion(std::string& out, const FormatPiece& p, TypeCode t, const ValueCell& v) {
  switch (p.kind) {
    case ConversionClass::Integer:
      return appendInteger(out, p, t, v);
    case ConversionClass::Real:
      return appendReal(out, p, t, v);
    case ConversionClass::Text:
      return appendText(out, p, t, v);
  }
}

// The pieces of `format`, parsed once while the same format comes again
// (a loop's sprintf); shared, so that a call made by an argument, which
// parses its own, leaves them to the call that reads them.
std::shared_ptr<const std::vector<FormatPiece>> parsedFormat(std::string_view format) {
  thread_local std::string lastFormat;
  thread_local std::shared_ptr<const std::vector<FormatPiece>> lastPieces;
  // The null test matters for an empty format, which would otherwise equal the initial lastFormat
  // before anything was parsed.
  if (!lastPieces || format != lastFormat) {
    // Parsing comes before either variable changes, so a format that raises an error leaves the
    // earlier pair matching.
    lastPieces = std::make_shared<const std::vector<FormatPiece>>(parseFormat(format));
    lastFormat = format;
  }
  return lastPieces;
}

// --- The table -----------------------------------------------------------------------

struct CLibraryRow {
  const char* name;
  BuiltinFunction function;
};

// Gives each built-in its script name. The same rows answer isCLibraryBuiltin, so a function added
// here is both callable and recognised.
const CLibraryRow kCLibrary[] = {
    {"abs", builtinAbs},       {"acos", builtinAcos},       {"asin", builtinAsin},
    {"atan", builtinAtan},     {"atan2", builtinAtan2},     {"atoi", builtinAtoi},
    {"atof", builtinAtof},     {"ceil", builtinCeil},       {"cos", builtinCos},
    {"exit", builtinExit},     {"exp", builtinExp},         {"fabs", builtinFabs},
    {"floor", builtinFloor},   {"fmod", builtinFmod},       {"free", builtinFree},
    {"log", builtinLog},       {"log10", builtinLog10},     {"malloc", builtinMalloc},
    {"pow", builtinPow},       {"print", builtinPrint},     {"printf", builtinPrintf},
    {"puts", builtinPuts},     {"sin", builtinSin},         {"sqrt", builtinSqrt},
    {"sizeof", builtinSizeof}, {"sprintf", builtinSprintf}, {"strcat", builtinStrcat},
    {"strcpy", builtinStrcpy}, {"strlen", builtinStrlen},   {"tan", builtinTan},
};

}  // namespace

void formatArgs(std::string& out, std::string_view format, bool argumentsFollow) {
  // Holding the shared pointer keeps these pieces alive when an argument's own call formats
  // something else and replaces the stored ones.
  std::shared_ptr<const std::vector<FormatPiece>> parsed = parsedFormat(format);
  const std::vector<FormatPiece>& pieces = *parsed;
  // The last piece carries only trailing text, so it is not counted.
  size_t conversions = pieces.size() - 1;
  out.clear();
  // A conversion without its argument: the `)` is read where the `,` must be.
  if (conversions > 0 && !argumentsFollow) expectDelimiter(',', ERR_PARAMETER);
  for (size_t k = 0; k < conversions; ++k) {
    ValueCell v;
    // The argument is evaluated before its literal is added. For "x=%d y=%d" with 1 and 2, the
    // rounds leave "x=1" and then "x=1 y=2".
    TypeCode t = evalArgument(v);
    out += pieces[k].literal;
    appendConversion(out, pieces[k], t, v);
    // Only commas between arguments are read here. The token after the last one is left for the
    // final test for `)`, which also refuses surplus arguments.
    if (k + 1 < conversions) expectDelimiter(',', ERR_PARAMETER);
    // Cutting in each round bounds the text while the remaining arguments are still evaluated and
    // checked.
    if (out.size() > kFormattedLimit) out.resize(kFormattedLimit);
  }
  out += pieces.back().literal;
  if (out.size() > kFormattedLimit) out.resize(kFormattedLimit);
  expectDelimiter(')', ERR_PARENS_EXPECTED);
}

void registerCLibraryBuiltins() {
  for (const CLibraryRow& row : kCLibrary) setBuiltinFunction(row.name, row.function);
}

bool isCLibraryBuiltin(BuiltinFunction function) {
  for (const CLibraryRow& row : kCLibrary)
    if (row.function == function) return true;
  return false;
}

ValueDescriptor* allocateChars(int32_t n) {
  // Only negative sizes are refused here; 0 goes on and asks for an empty block.
  if (n < 0) raiseError(ERR_OUT_OF_MEMORY);
  ValueDescriptor chars = scalarDescriptor(TYPE_CHAR, 0);
  // The characters live in the attached block, not in the descriptor's own cell, and locateText
  // chooses between the two by this flag.
  chars.ownCell = false;
  chars.count = n;
  attachBlock(chars, variables.allocations.newBlock(TYPE_CHAR, n));
  ValueDescriptor* target = variables.allocations.newDescriptor(chars);
  // Held by the result alone: the pointer slot it is stored in makes it its
  // own, and gives it back when it holds another.
  target->kept = KEPT_BY_RETURN;
  return target;
}

// The tests run left to right, so freeBlockOf, which does the freeing, is reached only for a
// non-null target at offset 0. If it declines, the same parameter error is raised.
void freeChars(const ValueDescriptor* target) {
  // Only a pointer to the start of a run-time block frees it.
  if (!target || target->offset != 0 || !variables.allocations.freeBlockOf(target))
    raiseError(ERR_PARAMETER);
}

// Tells malloc and free apart from other built-ins by function address, whatever name they were
// registered under.
MemoryBuiltin memoryBuiltinOf(BuiltinFunction function) {
  if (function == builtinMalloc) return MEMORY_ALLOCATE;
  if (function == builtinFree) return MEMORY_FREE;
  return NOT_MEMORY;
}

// The pointer returned leads into a constant table and stays valid for the whole run. Null means
// there is no kernel, as for abs, which works on integers.
const MathBuiltin* mathBuiltinOf(BuiltinFunction function) {
  for (const MathRow& row : kMathRows)
    if (row.builtin == function) return &row.kernel;
  return nullptr;
}

}  // namespace kurvo
