// The editor's font: a fixed-pitch family that fontconfig offers, at a size
// given as half its maximum baseline extent (ascent) in device-independent
// pixels, with the cell metrics taken from the font actually used.
#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <vector>

namespace kurvo {

struct FontChoice {
  std::string family;
  int size;  // half the ascent, in pixels
};

struct EditorFont {
  QFont font;
  std::string family;
  int size = 0;
  int cellWidth = 0;
  int cellHeight = 0;  // ascent + descent + leading
  int ascent = 0;
  int descender = 0;
};

// Every fixed-pitch family with the sizes it is offered in, families in
// order, each size once.
std::vector<FontChoice> fixedPitchFonts();

// The font of that family and size; else the system's fixed-pitch font at
// the size (or its own), whose family the caller then stores.  Empty when
// no fixed-pitch font can be had.
std::optional<EditorFont> chooseEditorFont(const std::string& family, int size);

}  // namespace kurvo
