// The program's set-up for the benchmarks that run scripts in-process, made
// once as the batch modes make it: the built-ins, the settings, the fonts
// and the include file, found beside the kurvo executable (not beside the
// benchmark's).
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "shell/program_setup.h"
#include "text/files.h"

namespace kurvo::bench {

// What kept the program from setting up, or "".
inline const std::string& setUpOnce() {
  static const std::string problem = [] {
    setProgramDirectory(KURVO_PROGRAM_DIR);
    std::string why;
    setUpProgram({std::make_shared<BatchWindows>()}, why);
    return why;
  }();
  return problem;
}

// False, with the benchmark marked as failed, when the program cannot run.
inline bool setUp(benchmark::State& state) {
  if (setUpOnce().empty()) return true;
  state.SkipWithError(setUpOnce().c_str());
  return false;
}

}  // namespace kurvo::bench
