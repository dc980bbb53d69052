// The editor thread's one reader of keys: the pushback stack first, then
// the command multiplier's repetitions, then the queue through the key map,
// with Fast mode and the multiplier digits.  Also macro teaching's recorder.
#pragma once

#include <initializer_list>

#include "text/keys.h"

namespace kurvo {

// Carry out the requests posted to the editor (the line editor hands it to
// the command loop when a request arrives while it waits for a key).
inline constexpr EditorKey KEY_REQUEST = keyCode('&', 'S');

// The key map read at start-up (when the key_map setting is on).
KeyMap& editorKeyMap();

EditorKey nextKey();
// The next queued key exactly as it was put (no key map, no Fast mode).
EditorKey nextRawKey();

// While set, a request posted to the editor ends a wait for a key with
// KEY_REQUEST (only the command loop's line editor allows it).
void allowRequests(bool allowed);

// Records a fresh key while a macro is taught; returns the key to handle
// (Alt+T when the macro is full).
EditorKey recordMacroKey(EditorKey code);

// The key a command's own prompt reads (Fill's key, a control character's
// letter or digits): recorded while a macro is taught, so that replaying
// the macro answers the prompt again.
EditorKey nextPromptKey();

// Pushes codes to be replayed as typed, one macro level deeper than the key
// being handled.  False (after a beep, with every pending key abandoned) when
// macros have nested too deep.
bool replayKeys(const KeyCodes& codes);

// Takes the command multiplier's next repetition when it repeats one of
// `keys` and nothing else is to be read before it: a command that carries
// out its repetitions itself, in one pass, asks here.  False leaves the
// keys as they are.
bool takeRepetition(std::initializer_list<EditorKey> keys);

// Empties the pushback stack, zeroes the multiplier and ends replaying.
void abandonPendingKeys();

// Ctrl+Break, from any thread: replayed keys are abandoned and a running
// script stops at its next line with "user break".
void requestStop();

}  // namespace kurvo
