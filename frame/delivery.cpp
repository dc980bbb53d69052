/*
 * Turns translated keys, menu commands and dialog answers into what the editor accepts. Keys and
 * commands act at once, by queueing codes, requesting a stop or calling the plot window, and the
 * result tells the caller whether they were dealt with. The request builders only fill in an
 * EditorRequest and return it; posting it is left to the caller.
 */
#include "frame/delivery.h"

#include "editor/editor_link.h"
#include "editor/key_reader.h"
#include "frame/dialogs.h"
#include "platform/window_services.h"
#include "text/key_input.h"

namespace kurvo {

bool deliverKey(const KeyTranslation& key) {
  switch (key.outcome) {
    case KeyOutcome::CODE:
      putKey(key.code);
      return true;
    case KeyOutcome::STOP:
      requestStop();
      return true;
    case KeyOutcome::CONSUMED:
      return true;
    default:
      return false;
  }
}

// An unknown id and an action without a case both give false, leaving the command to the caller.
bool deliverMenuCommand(int id) {
  const MenuCommand* command = findMenuCommand(id);
  if (!command) return false;
  switch (command->action) {
    case MenuAction::EDITOR_COMMAND:
      putSequence(KEY_MAP_OFF, menuCommandCodes(command->code));
      return true;
    case MenuAction::QUEUE_KEY:
      putKey(command->code);
      return true;
    case MenuAction::STOP:
      requestStop();
      return true;
    case MenuAction::TO_PLOT_WINDOW:
      // The id is compared only with ITEM_PRINT, so a further command given this action would
      // export EPS.
      if (id == ITEM_PRINT)
        windows::plotWindow()->printPicture();
      else
        windows::plotWindow()->exportEps();
      return true;
    default:
      return false;
  }
}

bool frameScrollAccepted(bool scrollInProgress) {
  return !scrollInProgress && !keyInput().inputPending();
}

void deliverSequence(const KeySequence& keys) {
  if (!keys.empty()) putSequence(keys.queued, keys.pushed);
}

EditorRequest openFilesRequest(const std::vector<std::string>& paths, bool readOnly, bool binary) {
  EditorRequest r;
  r.kind = RequestKind::OPEN_FILES;
  r.paths = paths;
  r.text = openOptions(readOnly, binary);
  return r;
}

EditorRequest saveAsRequest(const std::string& path) {
  EditorRequest r;
  r.kind = RequestKind::SAVE_AS;
  r.text = path;
  return r;
}

EditorRequest pasteRequest(const std::string& clipboardText) {
  EditorRequest r;
  r.kind = RequestKind::PASTE_TEXT;
  r.text = clipboardText;
  return r;
}

EditorRequest copyRegionRequest() {
  EditorRequest r;
  r.kind = RequestKind::COPY_REGION;
  return r;
}

// With several files chosen the first becomes the pattern; an empty list keeps the old one.
void rememberOpened(OpenDialogState& state, const std::vector<std::string>& paths) {
  // Names keep their case: file names are case-sensitive here.
  if (!paths.empty()) state.pattern = paths.front();
}

}  // namespace kurvo
