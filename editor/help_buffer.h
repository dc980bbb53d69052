// The editor's help ("kuedit.hlp" in programDirectory) as a formatted,
// read-only buffer: each command's description beside the names of the keys
// that give it, through the key map when one is in use.
#pragma once

#include <string>

#include "text/linelist.h"

namespace kurvo {

inline constexpr const char* kEditorHelpName = "kuedit.hlp";

// Inserts the help buffer after `ring`, which then points to it.  0;
// openFile's result when the file cannot be opened; 252 or 253 when the
// record or the lines cannot be made.
int openHelpBuffer(FileRecord*& ring, Message& message);

// One line of the help file as it is shown: a "*" line with the "*" made a
// blank, otherwise the description and the key names in 40 columns each.
std::string formatHelpLine(const char* text);

}  // namespace kurvo
