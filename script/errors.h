// Script errors: numbered, with a fixed message table.  Raising one unwinds
// the whole run to the runner as a C++ exception.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace kurvo {

enum ErrorCode : int {
  ERR_NONE = 0,
  ERR_EXIT = 1,
  ERR_SYNTAX = 2,
  ERR_UNBALANCED_PARENS = 3,
  ERR_NO_EXPRESSION = 4,
  ERR_EQUALS_EXPECTED = 5,
  ERR_NOT_VARIABLE = 6,
  ERR_PARAMETER = 7,
  ERR_SEMICOLON = 8,
  ERR_UNBALANCED_BRACES = 9,
  ERR_FUNCTION_UNDEFINED = 10,
  ERR_TYPE_EXPECTED = 11,
  ERR_NESTED_CALLS = 12,
  ERR_RETURN_WITHOUT_CALL = 13,
  ERR_PARENS_EXPECTED = 14,
  ERR_WHILE_EXPECTED = 15,
  ERR_QUOTE_EXPECTED = 16,
  ERR_NOT_STRING = 17,
  ERR_TOO_MANY_LOCALS = 18,
  ERR_FLOAT_OPERATOR = 19,
  ERR_TYPE_MISMATCH = 20,
  ERR_ONLY_IN_LOOPS = 21,
  ERR_NOT_INCREMENTABLE = 22,
  ERR_POINTER_OPERATION = 23,
  ERR_ILLEGAL_CAST = 24,
  ERR_POINTER_EXPECTED = 25,
  ERR_OUT_OF_MEMORY = 26,
  ERR_BRACE_EXPECTED = 27,
  ERR_COMMA_EXPECTED = 28,
  ERR_FILE_IO = 29,
  ERR_UNEXPECTED_END = 30,
  ERR_REDEFINED = 31,
  ERR_COLON_EXPECTED = 32,
  ERR_CASE_EXPECTED = 33,
  ERR_EXIT_CODE = 34,
  ERR_NO_MAIN = 35,
  ERR_NOT_DIVISIBLE_BY_FIVE = 36,
  ERR_CDL = 37,
  ERR_UNRECOGNIZED_OPTION = 38,
  ERR_FILE_NOT_FOUND = 39,
  ERR_NO_PERMISSION = 40,
  ERR_OUT_OF_RANGE = 41,
  ERR_STACK_OVERFLOW = 42,
  ERR_STACK_UNDERFLOW = 43,
  ERR_NO_CURRENT_POINT = 44,
  ERR_PATH_NOT_CLOSED = 45,
  ERR_OUT_OF_RESOURCE = 46,
  ERR_NO_CURRENT_LINE = 47,
  ERR_NO_CURRENT_AXES = 48,
  ERR_NO_CURRENT_PATH = 49,
  ERR_INDEX_RANGE = 50,
  ERR_NULL_POINTER = 51,
  ERR_ZERO_DATA = 52,
  ERR_NEGATIVE_DATA = 53,
  ERR_NO_DATA = 54,
  ERR_NO_TICKMARKS = 55,
  // Raised when the user stops a running script.
  ERR_USER_BREAK = 56,
  ERROR_COUNT = 57
};

// The message of an error code ("" for a code outside the table).
const char* errorMessage(int code);

// A script error in flight; the runner catches it.
class ScriptError : public std::exception {
 public:
  explicit ScriptError(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return errorMessage(code_); }

 private:
  int code_;
};

// Never returns: unwinds the run with the given error.
[[noreturn]] void raiseError(int code);

// The user's stop request (Ctrl+Break), set from any thread; a running
// script raises "user break" at its next line or loop round.
void requestUserBreak();
// Clears a stop request at the start of a run, and arms the step budget.
void clearUserBreak();
// A run that must end by itself: at most `steps` loop rounds and function
// calls, after which it ends with "user break"; 0 (the program's setting)
// sets no limit.
void setStepBudget(uint64_t steps);
// Raises ERR_USER_BREAK when a stop was requested; loops check it every
// round, so the common case is one relaxed load.
extern std::atomic<bool> userBreak;
void takeUserBreak();
inline void checkUserBreak() {
  if (userBreak.load(std::memory_order_relaxed)) takeUserBreak();
}

}  // namespace kurvo
