// A key sequence as one entry of the editor's key input: the codes pushed
// (the last pushed is read first) and the code queued, which the editor reads
// before all of them.
#pragma once

#include <string>

#include "text/keys.h"

namespace kurvo {

struct KeySequence {
  EditorKey queued = KEY_NONE;
  KeyCodes pushed;  // in the order of pushing

  // Pushes codes so that they are read in the order given.
  void pushReadInOrder(const KeyCodes& codes);
  // Pushes typed characters so that they are read in the order of the text.
  void pushText(const std::string& text);
  // Typing text: its first character queued, the rest pushed behind it.
  static KeySequence insert(const std::string& text);
  // The codes in the order the editor reads them.
  KeyCodes readOrder() const;
  bool empty() const { return queued == KEY_NONE && pushed.empty(); }
};

// Hands the sequence to the editor as one entry (nothing for an empty one).
void sendToEditor(const KeySequence& keys);

// The sequence read with the key map off, as a menu command: the map-off
// code first, the sequence, then the map-on code.
KeySequence withKeyMapOff(const KeySequence& keys);

// The sequence with the characters it types inserted at the cursor, in
// either typing mode (the user's mode stays as it was).
KeySequence typedInserting(const KeySequence& keys);

// A script line's number for the editor's command line: it opens the line
// (&C), reads the digits and Return, and goes to that line.
KeySequence goToLineKeys(int32_t line);

}  // namespace kurvo
