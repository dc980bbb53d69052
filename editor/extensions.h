// Commands of the editor that build on this core: the region commands,
// search and replace, the command line.  Their code installs itself here;
// until it does, their keys do nothing, like the codes the command table
// leaves unused.
#pragma once

#include <functional>
#include <string>

#include "editor/core/keys.h"
#include "editor/core/linelist.h"

namespace kurvo {

struct EditorExtensions {
  // %L %B %C %M %D %F %O %R, the rectangle moves #t #v #x #r and the
  // shifts ^^ ^_.
  std::function<void(EditorKey key)> regionCommand;
  // ^F (Find Next) and &R (the replace loop).
  std::function<void(EditorKey key)> searchCommand;
  // Esc and &C: the command line; non-zero with a message to show modally.
  std::function<int(Message& message)> commandLine;
  // A command line given as text (the Command Line Input dialog).
  std::function<int(const std::string& text, Message& message)> runCommand;
  // Return on a read-only buffer: open the file named under the cursor.
  std::function<void()> openNameUnderCursor;
  // The search of the folded view of lines with the search string: the
  // record holding the next match from `from` on, or null.
  std::function<LineRecord*(LineRecord* from)> foldSearch;
};

EditorExtensions& editorExtensions();

void regionCommand(EditorKey key);
void searchCommand(EditorKey key);
int commandLine(Message& message);
int runCommand(const std::string& text, Message& message);
void openNameUnderCursor();

}  // namespace kurvo
