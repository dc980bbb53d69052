// The table of built-in functions: fixed names in a fixed order (the order is
// also the menu index of the plot window's list of library functions).  The
// graphics and plotting libraries fill in the functions of their rows.
#pragma once

#include <cstdint>
#include <string_view>

namespace kurvo {

struct ValueDescriptor;

// A built-in reads its own arguments (builtins.h) and returns its result
// descriptor.
using BuiltinFunction = ValueDescriptor* (*)();

struct BuiltinRow {
  const char* name;
  BuiltinFunction
      function;  // filled in by the graphics and plotting libraries; null when they are absent
  int32_t reserved;
};

inline constexpr int kBuiltinCount = 72;

// The rows, terminated by a row with an empty name.
extern BuiltinRow builtinTable[kBuiltinCount + 1];

// Row index of a name, or -1.
int builtinIndex(const char* name);
// Whether `name`, whose hash is `hash`, is a built-in's (used when encoding
// calls).
bool isBuiltinName(int32_t hash, std::string_view name);
// Sets the function of the row named `name`; false if there is no such row.
bool setBuiltinFunction(const char* name, BuiltinFunction function);

// A library above the interpreter fills its rows through a registrar, which
// enterBuiltins calls before every run.  Adding the same registrar again
// does nothing.
using BuiltinRegistrar = void (*)();
void addBuiltinRegistrar(BuiltinRegistrar registrar);
void runBuiltinRegistrars();

}  // namespace kurvo
