// The checks an EPS file of ours must pass, read as text: gsave and grestore
// balanced, every number finite, and the declared box holding every point
// the page body paints on the sheet (strokes and fills; none while a clip is
// in force, whose ink the box cuts).
#pragma once

#include <string>

namespace kurvo::fuzz {

// "" when the file passes, else what is wrong with it.
std::string epsProblem(const std::string& eps);

}  // namespace kurvo::fuzz
