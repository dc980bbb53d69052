// Help on the word under a cell of the editor (its double click): the
// language help's topic of that word.
#pragma once

#include <string>

#include "text/linelist.h"

namespace kurvo {

// The word at `column` of a line's text: letters, digits, "_" and "$", after
// stepping back over digits and parentheses (so that a click on an argument
// or a bracket finds the name before it).  Empty when there is none.
std::string wordAt(const char* text, int column);

// Help for the word at `column` of `text`: 0 with the word in the message
// after showing its topic; -1 with "put cursor under word" when there is no
// word, -1 when the word is no topic.
int helpOnWord(const char* text, int column, Message& message);

}  // namespace kurvo
