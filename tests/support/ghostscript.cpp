/*
 * Runs the gs command through a shell and judges a PostScript file by the exit status, the printed
 * text or the image that results. The queries share one runner that collects all output in a
 * string, and each adds its own device options. Failure comes back as an empty optional, false or
 * an empty page, not as an exception.
 */
#include "support/ghostscript.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/run_program.h"

namespace kurvo::test {

namespace {

// Runs gs with `args` and the file; output and errors together.
int runGhostscript(const std::string& args, const std::string& file, std::string& output) {
  // Errors are merged into the output because the bbox device reports its boxes on standard error.
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE " + args + " '" + file + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // This is a wait status, not a plain exit code; callers only compare it with 0.
  return pclose(pipe);
}

}  // namespace

std::optional<InkBox> measuredInk(const std::string& eps) {
  std::string output;
  if (runGhostscript("-sDEVICE=bbox", eps, output) != 0) return std::nullopt;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    InkBox box;
    // In a scanf format "%%" matches one percent sign, so four of them match the two that begin
    // the line. The first box found decides, and one without width counts as nothing painted.
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box.left, &box.bottom,
                    &box.right, &box.top) == 4)
      return box.right > box.left ? std::optional<InkBox>(box) : std::nullopt;
  }
  return std::nullopt;
}

bool rendersCleanly(const std::string& eps, bool crop, std::string* log) {
  std::string output;
  int status =
      runGhostscript(std::string(crop ? "-dEPSCrop " : "") + "-sDEVICE=nullpage", eps, output);
  // The log is filled on success as well as on failure.
  if (log) *log = output;
  return status == 0 && output.find("Error") == std::string::npos;
}

std::optional<int> operandsLeft(const std::string& eps) {
  // The file runs as part of a bigger document would run it: the stack is
  // counted after it, by a line appended to a copy.
  TempDir dir;
  // print removes its label from the stack before count runs, so the label is not counted.
  std::string copy = dir.write("counted.ps", readFile(eps) + "\n(operands: ) print count ==\n");
  std::string output;
  if (runGhostscript("-dNODISPLAY", copy, output) != 0) return std::nullopt;
  int count;
  // Searched for, since the file may print text of its own first.
  size_t at = output.find("operands: ");
  if (at == std::string::npos || std::sscanf(output.c_str() + at, "operands: %d", &count) != 1)
    return std::nullopt;
  return count;
}

GreyPage renderPage(const std::string& eps, int dpi, Rendering how) {
  TempDir dir;
  std::string out = dir.file("page.pgm");
  std::string output;
  std::string options = how.crop ? "-dEPSCrop " : "";
  if (how.antialias) options += "-dGraphicsAlphaBits=4 ";
  // The status is not looked at here: a run that leaves no readable image shows up below as an
  // empty page of width 0.
  runGhostscript(
      options + "-sDEVICE=pgmraw -r" + std::to_string(dpi) + " -sOutputFile='" + out + "'", eps,
      output);
  GreyPage page;
  std::ifstream in(out, std::ios::binary);
  std::string magic;
  in >> magic;
  // Header numbers, with "#" comment lines between them.
  auto number = [&in] {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    int v = 0;
    in >> v;
    return v;
  };
  page.width = number();
  page.height = number();
  number();  // the largest grey value
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixels whose values happen to equal whitespace characters.
  in.get();
  if (magic != "P5" || page.width <= 0 || page.height <= 0) return GreyPage{};
  page.pixels.resize(size_t(page.width) * page.height);
  in.read(reinterpret_cast<char*>(page.pixels.data()), std::streamsize(page.pixels.size()));
  return page;
}

}  // namespace kurvo::test
