/*
 * Turns error codes into messages and thrown exceptions, and ends a running script on request or
 * when its steps are used up. Both ways of ending go through one flag: checkUserBreak reads it,
 * and takeUserBreak decides whether to raise. clearUserBreak must come before a run, because a
 * budget given to setStepBudget takes effect only there.
 */
#include "script/errors.h"

#include <atomic>

namespace kurvo {

namespace {

// The position is the error code, so the order must follow the ErrorCode enum: entry 26 is "out of
// memory" for ERR_OUT_OF_MEMORY.
const char* const errorTable[ERROR_COUNT] = {
    "",
    "exit",
    "syntax error",
    "unbalanced parentheses",
    "no expression present",
    "equals sign expected",
    "not a variable or function",
    "parameter error",
    "semicolon expected",
    "unbalanced braces",
    "function undefined",
    "type specifier expected",
    "too many nested function calls",
    "return without call",
    "parentheses expected",
    "while expected",
    "quote expected",
    "not a string",
    "too many local variables",
    "illegal operator for float",
    "type mismatch",
    "only allowed in loops",
    "this quantity cannot be incremented or decremented",
    "illegal operation for pointer",
    "illegal type cast",
    "pointer expected",
    "out of memory",
    "brace expected",
    "comma expected",
    "file I/O error",
    "unexpected end of source",
    "global variable or function redefined",
    "colon expected",
    "case or default expected",
    "exit with error code set",
    "function main not found",
    "number not divisible by five",
    "CDL error",
    "unrecognized option",
    "file not found",
    "no permission",
    "value out of range",
    "stack over flow",
    "stack under flow",
    "no current point",
    "path not closed",
    "out of resource space",
    "no current line",
    "no current axes",
    "no current path",
    "index out of range",
    "null pointer",
    "zero data value",
    "negative data value",
    "no data loaded",
    "no current tickmarks",
    "user break",
};

}  // namespace

const char* errorMessage(int code) {
  if (code < 0 || code >= ERROR_COUNT) return "";
  return errorTable[code];
}

void raiseError(int code) { throw ScriptError(code); }

std::atomic<bool> userBreak{false};

void requestUserBreak() { userBreak = true; }

namespace {
std::atomic<uint64_t> stepBudget{0};
std::atomic<uint64_t> stepsLeft{0};
}  // namespace

void setStepBudget(uint64_t steps) { stepBudget = steps; }

// With a budget the flag stays set, so that every check counts a step.
void clearUserBreak() {
  stepsLeft = stepBudget.load();
  userBreak = stepsLeft > 0;
}

void takeUserBreak() {
  if (stepsLeft.load(std::memory_order_relaxed) > 0) {
    // fetch_sub returns the value before the subtraction. With a budget of 3 the first two checks
    // see 3 and 2 and return, and the third sees 1 and raises.
    if (stepsLeft.fetch_sub(1) > 1) return;
    userBreak = false;
    raiseError(ERR_USER_BREAK);
  }
  // Another thread may have cleared it in between: raise only once per request.
  if (userBreak.exchange(false)) raiseError(ERR_USER_BREAK);
}

}  // namespace kurvo
