// The eight colours of the editor's text cells, by colour number: the names
// the configuration notebook shows and the colours the frame paints.
#pragma once

#include <cstdint>
#include <span>

namespace kurvo {

struct EditorColour {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};

inline constexpr int kEditorColourCount = 8;

std::span<const EditorColour> editorColours();
// The colour of a number (its low three bits).
const EditorColour& editorColour(int number);

}  // namespace kurvo
