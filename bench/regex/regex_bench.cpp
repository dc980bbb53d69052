// Time of whole-line searches with the regular-expression engine: patterns
// that would be quadratic or worse for a plain greedy matcher, on lines of
// up to 100000 characters, and the everyday cases of the editor's search and
// the plot window's coordinate recogniser.
#include <benchmark/benchmark.h>

#include <string>

#include "text/regex.h"

namespace {

const char* const coordPattern =
    "[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*,[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*";

struct Case {
  const char* pattern;
  char fill;  // the line is this character repeated
};

// Each fails at every start position after scanning to the end of the line.
const Case pathological[] = {
    {"(a*)*b", 'a'},       {"((a[ab]*c)*a)*x", 'a'}, {".*x", 'a'},
    {"(((a+)+)+)+b", 'a'}, {coordPattern, '1'},      {"a*a*a*a*a*a*a*a*b", 'a'},
};

void searchLine(benchmark::State& state, const char* pattern, const std::string& text) {
  kurvo::CompiledRegex compiled = kurvo::regexCompile(pattern);
  if (!compiled) {
    state.SkipWithError("pattern rejected");
    return;
  }
  kurvo::LineRecord line{};
  std::string copy = text;
  line.text = copy.data();
  std::string match;
  for (auto _ : state) {
    const char* found = kurvo::regexSearch(line.text, compiled, match, &line);
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  kurvo::regexFree(compiled);
}

void BM_PathologicalSearch(benchmark::State& state) {
  const Case& c = pathological[state.range(0)];
  state.SetLabel(c.pattern);
  searchLine(state, c.pattern, std::string(static_cast<size_t>(state.range(1)), c.fill));
}
BENCHMARK(BM_PathologicalSearch)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {100000}})
    ->Unit(benchmark::kMillisecond);

// The same search at growing lengths: the time grows linearly.
void BM_NestedStarScaling(benchmark::State& state) {
  searchLine(state, "((a[ab]*c)*a)*x", std::string(static_cast<size_t>(state.range(0)), 'a'));
}
BENCHMARK(BM_NestedStarScaling)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_EditorSearchTypicalLine(benchmark::State& state) {
  searchLine(state, "colou*r",
             "    text(2, 3, \"the colour of the curve is set with set(LINECOLOUR, RED)\");");
}
BENCHMARK(BM_EditorSearchTypicalLine);

void BM_CoordinateAtCursor(benchmark::State& state) {
  kurvo::CompiledRegex compiled = kurvo::regexCompile(coordPattern);
  std::string text = "  lineto(12.75,-3.5e2);";
  kurvo::LineRecord line{};
  line.text = text.data();
  std::string match;
  for (auto _ : state) {
    const char* found = kurvo::regexMatchAt(line.text + 9, compiled, match, &line);
    benchmark::DoNotOptimize(found);
  }
  kurvo::regexFree(compiled);
}
BENCHMARK(BM_CoordinateAtCursor);

}  // namespace
