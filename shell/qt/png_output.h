// kurvo --png: a script's picture drawn through the screen back end onto an
// image, saved as PNG.
#pragma once

#include <functional>
#include <string>

#include "shell/png_arguments.h"

namespace kurvo {

// Runs SCRIPT with an image of `options.size` selected as the screen, then
// saves the picture (also after a script error) to OUT.  Returns the exit
// status.  `beforeSave` runs after the run, with the picture drawn and still
// displayed.
int writePngOfScript(const std::string& out, const PngOptions& options, const std::string& script,
                     const std::function<void()>& beforeSave = {});

}  // namespace kurvo
