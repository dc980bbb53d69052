/*
 * Holds the fixed colour table; the mask of 7 keeps each lookup inside its eight rows, so 9 gives
 * Blue and -1 gives White.
 */
#include "frame/editor_colours.h"

namespace kurvo {

namespace {

constexpr EditorColour kColours[kEditorColourCount] = {
    {"Black", 0x000000}, {"Blue", 0x0000FF}, {"Green", 0x00FF00}, {"Cyan", 0x00FFFF},
    {"Red", 0xFF0000},   {"Pink", 0xFF00FF}, {"Brown", 0x808000}, {"White", 0xFFFFFF},
};

}  // namespace

std::span<const EditorColour> editorColours() { return kColours; }

const EditorColour& editorColour(int number) { return kColours[number & 7]; }

}  // namespace kurvo
