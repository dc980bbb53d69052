// Dispatch to the commands installed by the editor's later parts.
#include "editor/extensions.h"

#include "editor/command_line.h"
#include "editor/region_commands.h"
#include "editor/search.h"

namespace kurvo {

EditorExtensions& editorExtensions() {
  // The installers run once, on the first call, and fill a local object that then becomes the
  // static. An installer must not call editorExtensions() itself, since that would re-enter the
  // initialisation of the static.
  static EditorExtensions extensions = [] {
    EditorExtensions installed;
    installCommandLine(installed);
    installRegionCommands(installed);
    installSearchCommands(installed);
    return installed;
  }();
  return extensions;
}

void regionCommand(EditorKey key) {
  // Calling an empty std::function throws, so a hook that was not installed is skipped.
  if (editorExtensions().regionCommand) editorExtensions().regionCommand(key);
}

void searchCommand(EditorKey key) {
  if (editorExtensions().searchCommand) editorExtensions().searchCommand(key);
}

int commandLine(Message& message) {
  // Without a hook the result is 0, which tells the caller there is no message to show.
  return editorExtensions().commandLine ? editorExtensions().commandLine(message) : 0;
}

int runCommand(const std::string& text, Message& message) {
  return editorExtensions().runCommand ? editorExtensions().runCommand(text, message) : 0;
}

void openNameUnderCursor() {
  if (editorExtensions().openNameUnderCursor) editorExtensions().openNameUnderCursor();
}

}  // namespace kurvo
