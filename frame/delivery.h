// What the editor frame hands to the editor for a key, a menu command or a
// dialog's answer: codes into the key queue, whole sequences as one entry,
// requests for the editor thread, the stop request for Break.
#pragma once

#include <string>
#include <vector>

#include "editor/requests.h"
#include "frame/key_translation.h"
#include "frame/menus.h"
#include "plotwindow/key_sequence.h"

namespace kurvo {

// A translated key: its code queued, or the stop request.  False when the
// window system should have the key (a release, nothing to translate).
bool deliverKey(const KeyTranslation& key);

// A menu command that needs no dialog and no clipboard: run with the key map
// off, queued, or handed to the plot window.  False when the command is the
// window's to carry out (a dialog, the clipboard, nothing at all).
bool deliverMenuCommand(int id);

// Whether a scroll-bar event of the editor frame is taken: not while an
// earlier scroll waits for the editor's redraw, nor while keys wait.
bool frameScrollAccepted(bool scrollInProgress);

// A key sequence as one entry of the key queue.
void deliverSequence(const KeySequence& keys);

// Requests for the window's own dialogs and clipboard.
EditorRequest openFilesRequest(const std::vector<std::string>& paths, bool readOnly, bool binary);
EditorRequest saveAsRequest(const std::string& path);
EditorRequest pasteRequest(const std::string& clipboardText);
EditorRequest copyRegionRequest();

// The Open dialog's file pattern: "*.kvs" at first, then the name chosen last.
struct OpenDialogState {
  std::string pattern = "*.kvs";
};
void rememberOpened(OpenDialogState& state, const std::vector<std::string>& paths);

}  // namespace kurvo
