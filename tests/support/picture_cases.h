// Pictures that once came out wrong, each with points of the page where ink
// must or must not be, checked on the screen's pixels and in the EPS file
// as Ghostscript renders it.
#pragma once

#include <string>
#include <vector>

namespace kurvo::test {

struct InkProbe {
  double x, y;  // page point, cm
  bool inked;
};

struct PictureCase {
  const char* name;
  const char* body;  // the body of main, naming the option constants
  std::vector<InkProbe> probes;
};

const std::vector<PictureCase>& pictureCases();

// A whole script around a case's body: with the constants file included,
// or with the constants it names declared as globals (for runs that have
// no constants file beside them).
std::string scriptIncludingConstants(const PictureCase& c);
std::string scriptDeclaringConstants(const PictureCase& c);

}  // namespace kurvo::test
