// A script run: the input is a script's text, preprocessed, encoded and run
// within the step and allocation budgets, drawing on a recording screen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "recording_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo::fuzz;
  setUpOnce();
  InWorkDirectory here;
  runOnRecordingScreen({reinterpret_cast<const char*>(data), size});
  return 0;
}
