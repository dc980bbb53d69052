// A Qt key event or an input method's commit as the frame's key presses,
// which the editor frame and the plot frame both translate into editor keys.
#pragma once

#include <QString>
#include <vector>

#include "frame/key_translation.h"

class QKeyEvent;

namespace kurvo {

struct TypedKeys {
  std::vector<KeyPress> presses;
  // A character outside Latin-1 was left out: the editor's text is Latin-1.
  bool refused = false;
};

// The presses of a key event: one for a key or a character, one per
// character when the event types several, none for a release or a key the
// editor has no use for.  A character typed with AltGr is typed as a
// character, not as a Ctrl or Alt command.
TypedKeys keyPressesOf(const QKeyEvent& event);
// Text committed by an input method, typed character by character.
TypedKeys typedText(const QString& text);

}  // namespace kurvo
