// What the editor does for the plot window, through the key input: key
// sequences, menu commands and typed text each travel as one queue entry, so
// that only the editor thread pushes keys.
#pragma once

#include <string>
#include <vector>

#include "platform/window_services.h"
#include "text/keys.h"

namespace kurvo {

// The pushed codes of a menu command, queued behind the map-off code: the
// command runs with the key map off and the map-on code beneath it turns the
// map back on after it.
KeyCodes menuCommandCodes(EditorKey code);
// The same for text typed as if from the keyboard, each character in order.
KeyCodes insertTextCodes(const std::string& text);

class KeyInputEditorLink : public EditorLink {
 public:
  void putSequence(uint16_t queued, const std::vector<uint16_t>& pushed) override;
  void postMenuCommand(uint16_t code) override;
  void insertText(const std::string& text) override;
};

}  // namespace kurvo
