// A data file through readdata, plotdata, fitline and errorbars, on linear,
// logarithmic and inverse axes: the input is the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "recording_screen.h"

namespace {

const char* const axesTypes[] = {"LINEAR", "LOGLOG", "INVINV"};

// The data is read first, then the axes and plot type are set, so that the plot, the fitted line
// and both sets of error bars meet the chosen axes.
std::string plotScript(const std::string& axesType) {
  return "#include <kurvo.h>\n"
         "double *d;\n"
         "double a[1], b[1];\n"
         "main()\n"
         "{\n"
         "  readdata(\"d.dat\", d);\n"
         "  set(AXESTYPE, " +
         axesType +
         ");\n"
         "  set(PLOTTYPE, SYM_LINES);\n"
         "  plotdata(d);\n"
         "  fitline(d, 0, 1, a, b);\n"
         "  errorbars(YVALS, d, 0, 1, 2);\n"
         "  errorbars(XVALS, d, 0, 1, 2);\n"
         "}\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo::fuzz;
  setUpOnce();
  InWorkDirectory here;
  // The scripts do not depend on the input, so each is written once and its path kept for later
  // calls; an empty string marks one not yet written. The data file they all read is replaced for
  // every input.
  static std::string scripts[std::size(axesTypes)];
  for (size_t i = 0; i < std::size(axesTypes); ++i)
    if (scripts[i].empty())
      scripts[i] = writeInput("plot" + std::to_string(i) + ".kvs", plotScript(axesTypes[i]));
  writeInput("d.dat", {reinterpret_cast<const char*>(data), size});
  for (const std::string& script : scripts) {
    recordingScreen();
    runScriptWithinBudget(script);
  }
  return 0;
}
