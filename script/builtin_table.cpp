/*
 * Holds the fixed rows of built-in names and connects them to functions supplied later by
 * libraries. Registrars are collected once each, and running them lets them fill rows through
 * setBuiltinFunction, which finds a row by its text. The encoder's question whether a name is a
 * built-in goes through a separate sorted index of hashes, which refers to rows by number and so
 * stays valid when functions change.
 */
#include "script/builtin_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "script/lexer.h"

namespace kurvo {

// A row's position is its index, so a new name shifts those after it and needs kBuiltinCount
// raised. The names are not in alphabetical order (sqrt stands before sizeof), which rules out a
// binary search here.
BuiltinRow builtinTable[kBuiltinCount + 1] = {
    {"abs", nullptr, 0},       {"acos", nullptr, 0},      {"asin", nullptr, 0},
    {"atan", nullptr, 0},      {"atan2", nullptr, 0},     {"atoi", nullptr, 0},
    {"atof", nullptr, 0},      {"ceil", nullptr, 0},      {"cos", nullptr, 0},
    {"exit", nullptr, 0},      {"exp", nullptr, 0},       {"fabs", nullptr, 0},
    {"floor", nullptr, 0},     {"fmod", nullptr, 0},      {"free", nullptr, 0},
    {"log", nullptr, 0},       {"log10", nullptr, 0},     {"malloc", nullptr, 0},
    {"pow", nullptr, 0},       {"print", nullptr, 0},     {"printf", nullptr, 0},
    {"puts", nullptr, 0},      {"sin", nullptr, 0},       {"sqrt", nullptr, 0},
    {"sizeof", nullptr, 0},    {"sprintf", nullptr, 0},   {"strcat", nullptr, 0},
    {"strcpy", nullptr, 0},    {"strlen", nullptr, 0},    {"tan", nullptr, 0},
    {"abox", nullptr, 0},      {"alineto", nullptr, 0},   {"arc", nullptr, 0},
    {"arcn", nullptr, 0},      {"arcto", nullptr, 0},     {"arrowto", nullptr, 0},
    {"ascale", nullptr, 0},    {"axes_box", nullptr, 0},  {"box", nullptr, 0},
    {"clear", nullptr, 0},     {"clip", nullptr, 0},      {"closepath", nullptr, 0},
    {"cmatch", nullptr, 0},    {"curveto", nullptr, 0},   {"drawdata", nullptr, 0},
    {"errorbars", nullptr, 0}, {"fill", nullptr, 0},      {"fitline", nullptr, 0},
    {"get", nullptr, 0},       {"grestore", nullptr, 0},  {"gsave", nullptr, 0},
    {"label", nullptr, 0},     {"lineto", nullptr, 0},    {"moveto", nullptr, 0},
    {"newpath", nullptr, 0},   {"plotdata", nullptr, 0},  {"readdata", nullptr, 0},
    {"reset", nullptr, 0},     {"rarrowto", nullptr, 0},  {"rlineto", nullptr, 0},
    {"rmoveto", nullptr, 0},   {"rotate", nullptr, 0},    {"scale", nullptr, 0},
    {"set", nullptr, 0},       {"showpage", nullptr, 0},  {"stroke", nullptr, 0},
    {"symbol", nullptr, 0},    {"text", nullptr, 0},      {"ticklabel", nullptr, 0},
    {"tickmarks", nullptr, 0}, {"translate", nullptr, 0}, {"whereis", nullptr, 0},
    {"", nullptr, 0},
};

namespace {

// The built-ins' name hashes with their rows, sorted, for the encoder's
// lookup.
using HashedRow = std::pair<int32_t, int>;
// Built on the first call and kept, so the names must not change after that. Equal hashes sort by
// row number.
const std::array<HashedRow, kBuiltinCount>& sortedBuiltinHashes() {
  static const std::array<HashedRow, kBuiltinCount> hashes = [] {
    std::array<HashedRow, kBuiltinCount> h{};
    for (int i = 0; i < kBuiltinCount; ++i) h[i] = {nameHash(builtinTable[i].name), i};
    std::sort(h.begin(), h.end());
    return h;
  }();
  return hashes;
}

}  // namespace

// The loop stops before the terminating row, so an empty name gives -1.
int builtinIndex(const char* name) {
  for (int i = 0; i < kBuiltinCount; ++i)
    if (std::strcmp(builtinTable[i].name, name) == 0) return i;
  return -1;
}

// `hash` must be nameHash of `name`; with another value a built-in's name can be missed.
bool isBuiltinName(int32_t hash, std::string_view name) {
  // Other names may hash like a built-in's: the text decides.
  const auto& h = sortedBuiltinHashes();
  // Row -1 sorts before every real row, so the search lands on the first entry with this hash:
  // {50, -1} comes before {50, 3} and {50, 9}, and the loop then tries both.
  for (auto it = std::lower_bound(h.begin(), h.end(), HashedRow{hash, -1});
       it != h.end() && it->first == hash; ++it)
    if (name == builtinTable[it->second].name) return true;
  return false;
}

namespace {

// A static inside the function exists from its first use, so registrars can be added during static
// initialization in any order.
std::vector<BuiltinRegistrar>& registrars() {
  static std::vector<BuiltinRegistrar> list;
  return list;
}

}  // namespace

void addBuiltinRegistrar(BuiltinRegistrar registrar) {
  auto& list = registrars();
  if (std::find(list.begin(), list.end(), registrar) == list.end()) list.push_back(registrar);
}

// Runs them in the order they were added, so the last to set a row wins. A registrar must not add
// a new one meanwhile: the list could move under the loop.
void runBuiltinRegistrars() {
  for (BuiltinRegistrar registrar : registrars()) registrar();
}

// Replaces whatever function the row had, so running the registrars again before each run is
// harmless.
bool setBuiltinFunction(const char* name, BuiltinFunction function) {
  int i = builtinIndex(name);
  if (i < 0) return false;
  builtinTable[i].function = function;
  return true;
}

}  // namespace kurvo
