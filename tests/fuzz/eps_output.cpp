// A script's picture as EPS: the input runs as in the script target, then
// the EPS writer draws it through the PostScript back end, and the file
// must pass our own checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "eps_checks.h"
#include "fuzz_support.h"
#include "plotwindow/eps_writer.h"
#include "recording_screen.h"
#include "script/errors.h"

namespace {

// The EPS file grows with every step that draws: a recursion drawing arcs at
// each level wrote hundreds of megabytes within the script target's budget.
// A tenth of its steps keeps each input to about a second.
constexpr uint64_t kEpsStepBudget = kurvo::fuzz::kStepBudget / 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo::fuzz;
  setUpOnce();
  kurvo::setStepBudget(kEpsStepBudget);
  InWorkDirectory here;
  runOnRecordingScreen({reinterpret_cast<const char*>(data), size});
  std::string path = workDirectory() + "out.eps";
  std::string message;
  uint8_t status = kurvo::writeEpsFile(path, "fuzz", message, false);
  check(status == kurvo::EPS_WRITTEN, "the EPS writer failed: " + message);
  std::string eps = readBytes(path);
  std::string problem = epsProblem(eps);
  check(problem.empty(), problem);
  return 0;
}
