/*
 * Checks an EPS text for problems that can be found without drawing it, and returns the first as a
 * message, or an empty string. epsProblem tests the header, then tokenProblem goes through the
 * words of the whole text for numbers that are not finite and for saves and restores that do not
 * pair up. Last, boxProblem reads the declared box and feeds the page's lines one by one to
 * PaintedPoints, which gathers each path and holds its points to the box once the path is painted.
 */
#include "eps_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kurvo::fuzz {

namespace {

// The prolog's mapping of device units (0.1 mm) to points, and the sheet
// the declared box is held to.
constexpr double kPointsPerUnit = 0.28346;
constexpr double kOriginShift = 21;
constexpr double kSheetLeft = 20, kSheetBottom = 20, kSheetRight = 590, kSheetTop = 770;

struct Box {
  int left = 0, bottom = 0, right = 0, top = 0;
};

bool isNumberToken(const std::string& t) {
  char c = t[0];
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// These words do not all start like a number, so isNumberToken alone would miss some.
bool isNonFiniteName(const std::string& t) {
  for (const char* name : {"inf", "-inf", "nan", "-nan", "infinity", "NaN", "Inf"})
    if (t == name) return true;
  return false;
}

// gsave/gs and grestore/gr outside procedure bodies, and the numbers.
std::string tokenProblem(const std::string& eps) {
  std::istringstream lines(eps);
  std::string line;
  int depth = 0, braces = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream words(line);
    std::string t;
    while (words >> t) {
      if (t == "{") ++braces;
      if (t == "}") --braces;
      if (isNonFiniteName(t)) return "a number that is not finite: " + line;
      if (isNumberToken(t)) {
        char* end = nullptr;
        // A number too large for a double, such as 1e999, comes back as infinity. A token that is
        // only partly a number is left alone.
        double v = std::strtod(t.c_str(), &end);
        if (*end == '\0' && !std::isfinite(v)) return "a number that is not finite: " + line;
      }
      // Inside a procedure body, or in a definition such as /gs, the name is not executed on the
      // spot, so it does not count towards the depth.
      if (braces > 0 || t[0] == '/') continue;
      if (t == "gsave" || t == "gs") ++depth;
      if (t == "grestore" || t == "gr") {
        if (--depth < 0) return "grestore without gsave: " + line;
      }
    }
  }
  if (depth != 0) return "gsave without grestore";
  return "";
}

bool readBox(const std::string& eps, Box& box) {
  // The line end in the search keeps the match at the start of a line; the + 1 below steps over
  // it, and %%%% is how sscanf is told to expect %%.
  size_t at = eps.find("\n%%BoundingBox: ");
  if (at == std::string::npos) return false;
  return std::sscanf(eps.c_str() + at + 1, "%%%%BoundingBox: %d %d %d %d", &box.left, &box.bottom,
                     &box.right, &box.top) == 4 &&
         box.left < box.right && box.bottom < box.top;
}

struct Point {
  double x, y;
};

// Each painted path's points against the box.
class PaintedPoints {
 public:
  explicit PaintedPoints(const Box& box) : box_(box) {}

  // One line of the page body; "" or the problem.
  std::string take(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.size() >= 3 && (t[2] == "m" || t[2] == "l")) {
      Point p{std::strtod(t[0].c_str(), nullptr), std::strtod(t[1].c_str(), nullptr)};
      if (t[2] == "m") {
        // A move is only held back, as it paints nothing by itself; the first line drawn from it
        // adds it to the path, and a further move replaces it.
        pendingMove_ = p;
        moved_ = true;
      } else {
        if (moved_) path_.push_back(pendingMove_);
        moved_ = false;
        path_.push_back(p);
      }
      if (t[2] == "m" && t.size() == 3) return "";
      if (t.size() == 4 && t[3] == "s") return endPath(true, line);
      return "";
    }
    if (line == "f n" || line == "e n") return endPath(true, line);
    if (line == "cl n" || line == "ce n") {
      // Painting under a clip may have points past the box, so they are not checked until ic ends
      // the clip.
      clipped_ = true;
      return endPath(false, line);
    }
    if (line == "ic") clipped_ = false;
    return "";
  }

 private:
  std::string endPath(bool painted, const std::string& line) {
    std::string problem;
    if (painted && !clipped_)
      for (const Point& p : path_)
        if (!inBox(p)) {
          problem = "a point outside the declared box: " + std::to_string(p.x) + " " +
                    std::to_string(p.y) + " (" + line + ")";
          break;
        }
    path_.clear();
    moved_ = false;
    return problem;
  }

  // Converts to points first: a device x of 1000 becomes 0.28346 * 1000 + 21, which is 304.46.
  bool inBox(const Point& device) const {
    double x = kPointsPerUnit * device.x + kOriginShift;
    double y = kPointsPerUnit * device.y + kOriginShift;
    // Off the sheet the box is held to the sheet's edge.
    if (x < kSheetLeft || x > kSheetRight || y < kSheetBottom || y > kSheetTop) return true;
    return x >= box_.left && x <= box_.right && y >= box_.bottom && y <= box_.top;
  }

  Box box_;
  std::vector<Point> path_;
  Point pendingMove_{};
  bool moved_ = false;
  bool clipped_ = false;
};

std::string boxProblem(const std::string& eps) {
  Box box;
  if (!readBox(eps, box)) return "no declared box of four numbers";
  size_t page = eps.find("\n%%Page");
  if (page == std::string::npos) return "no page";
  std::istringstream lines(eps.substr(page + 1));
  std::string line;
  std::getline(lines, line);
  PaintedPoints points(box);
  while (std::getline(lines, line) && line != "showpage")
    if (std::string problem = points.take(line); !problem.empty()) return problem;
  return "";
}

}  // namespace

std::string epsProblem(const std::string& eps) {
  if (eps.compare(0, 23, "%!PS-Adobe-2.0 EPSF-1.2") != 0) return "no EPS header";
  if (std::string problem = tokenProblem(eps); !problem.empty()) return problem;
  return boxProblem(eps);
}

}  // namespace kurvo::fuzz
