// Reading keys: replay, repetition, the key map, Fast mode, the multiplier.
#include "editor/key_reader.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>

#include "editor/display.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "platform/window_services.h"
#include "script/errors.h"
#include "text/config.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// Set by requestStop on whichever thread it runs and taken with exchange(false) by the reading
// thread, so one request abandons the pending keys once.
std::atomic<bool> stopRequested{false};
// A plain bool, so allowRequests belongs on the thread that reads the keys.
bool requestsAllowed = false;

enum class Woken { KEY, STOP, REQUEST };

void bell() { windows::beep(); }

// Before the editor blocks for a key: the owed redraw, the snapshot, the
// screen's listener.
void beforeBlocking(const KeyInput::BlockState& state) {
  // An owed redraw waits until the reader is about to block and nothing is being replayed, so a
  // long replay does not repaint for each of its keys.
  if (editorState.redrawOwed && !editorState.replaying) redrawWindow();
  publishSnapshot(state.serial, state.stackEmpty, requestsAllowed);
  screen().notify();
}

// Waits for a queued key; 0 with the reason when interrupted instead.
EditorKey waitForKey(bool requests, Woken& why) {
  // This only looks at the stop flag. The exchange after the wait is what takes it, which is how
  // the code below can still tell a stop from a request.
  auto interrupted = [requests] {
    return stopRequested.load() || (requests && requestPending()) || closePending();
  };
  EditorKey code = keyInput().waitKey(interrupted, beforeBlocking);
  // A key wins over a stop that arrives with it: the flag then stays set, and checkStop deals with
  // it at the next readKey.
  if (code != KEY_NONE) {
    why = Woken::KEY;
  } else if (stopRequested.exchange(false)) {
    abandonPendingKeys();
    why = Woken::STOP;
  } else {
    why = Woken::REQUEST;
  }
  return code;
}

void checkStop() {
  if (stopRequested.load() && stopRequested.exchange(false)) abandonPendingKeys();
}

// Fast mode: word-wise moves and deletes on the plain keys, paging on the
// Ctrl keys.
EditorKey fastExchange(EditorKey code) {
  if (!editorState.fastMode) return code;
  switch (code) {
    case KEY_DELETE:
      return KEY_CTRL_DELETE;
    case KEY_CTRL_DELETE:
      return KEY_DELETE;
    case KEY_DOWN:
      return KEY_CTRL_DOWN;
    case KEY_CTRL_DOWN:
      return KEY_DOWN;
    case KEY_LEFT:
      return KEY_CTRL_LEFT;
    case KEY_CTRL_LEFT:
      return KEY_LEFT;
    case KEY_RIGHT:
      return KEY_CTRL_RIGHT;
    case KEY_CTRL_RIGHT:
      return KEY_RIGHT;
    case KEY_UP:
      return KEY_CTRL_UP;
    case KEY_CTRL_UP:
      return KEY_UP;
    // Not a pure swap: End and Page Down both become Ctrl+End, while Ctrl+End and Ctrl+Page Down
    // each go back to their own plain key.
    case KEY_END:
    case KEY_PAGE_DOWN:
      return KEY_CTRL_END;
    case KEY_HOME:
    case KEY_PAGE_UP:
      return KEY_CTRL_HOME;
    case KEY_CTRL_END:
      return KEY_END;
    case KEY_CTRL_PAGE_DOWN:
      return KEY_PAGE_DOWN;
    case KEY_CTRL_HOME:
      return KEY_HOME;
    case KEY_CTRL_PAGE_UP:
      return KEY_PAGE_UP;
    default:
      return code;
  }
}

// The digits, G and Z of class '%' are dropped by readKey when they come from the pushback stack,
// so replayed codes do not change the multiplier. K is not among them and is returned to the
// caller.
bool isReaderKey(EditorKey code) {
  if (keyClass(code) != '%') return false;
  uint8_t low = keyLow(code);
  return (low >= '0' && low <= '9') || low == 'G' || low == 'Z';
}

// A code from the pushback stack: sets or clears replaying by what lies
// beneath it.
bool popReplayed(EditorKey& code) {
  code = keyInput().popKey(&editorState.keyDepth);
  if (code == KEY_NONE) return false;
  EditorKey next = keyInput().peekKey();
  // With a and b pushed, taking a finds b beneath and turns replaying on; taking b finds the stack
  // empty and turns it off, unless a multiplier is still counting. KEY_MAP_ON beneath leaves the
  // state as it was.
  if (next != KEY_NONE) {
    if (next != KEY_MAP_ON) editorState.replaying = true;
  } else if (editorState.repeatCount < 1) {
    editorState.replaying = false;
  }
  return true;
}

// One repetition of the last key under the command multiplier.
void repeatStep() {
  // A count of 3 gives three runs: the typed key is the first, then this takes 3 to 2 and returns,
  // then 2 to 1, which is stored as 0 because the last repetition is now being handed out.
  --editorState.repeatCount;
  editorState.keyDepth = 0;
  if (editorState.repeatCount == 1) {
    editorState.replaying = false;
    editorState.repeatCount = 0;
    showStatus();
  } else {
    editorState.replaying = true;
  }
}

void showRepeat() {
  char text[32];
  std::snprintf(text, sizeof text, "repeat %d", editorState.repeatCount);
  showMessage(text, commandAttribute());
}

// Keypad centre and its Ctrl and Alt forms switch Fast mode; 0 when handled.
EditorKey modeKey(EditorKey code) {
  if (code != KEY_CENTRE && code != KEY_CTRL_CENTRE && code != KEY_ALT_CENTRE) return code;
  // The plain key toggles the mode, the Ctrl form turns it on and the Alt form turns it off.
  editorState.fastMode = code == KEY_CENTRE ? !editorState.fastMode : code == KEY_CTRL_CENTRE;
  showStatus();
  return KEY_NONE;
}

// The multiplier digits, Alt+Z, Alt+G and Alt+K.
EditorKey multiplierKey(EditorKey code) {
  if (keyClass(code) != '%') return code;
  uint8_t low = keyLow(code);
  if (low >= '0' && low <= '9') {
    // Typing 1 and then 2 gives 1 and then 12. The sum is made in long long so that a count too
    // large for int is held at INT_MAX instead of overflowing.
    long long next = static_cast<long long>(editorState.repeatCount) * 10 + (low - '0');
    editorState.repeatCount = next > INT_MAX ? INT_MAX : static_cast<int>(next);
    showRepeat();
    return KEY_NONE;
  }
  if (low == 'Z') {
    editorState.repeatCount = 0;
    editorState.replaying = false;
    showRepeat();
    return KEY_NONE;
  }
  if (low == 'G') return editorState.lastKey;
  if (low == 'K') {
    // The quoted key is taken raw, so neither the key map nor Fast mode changes it. An interrupted
    // wait gives KEY_NONE, and freshKey reads on.
    EditorKey quoted = nextRawKey();
    editorState.quoted = quoted != KEY_NONE;
    return quoted;
  }
  return code;
}

// --- The key map ------------------------------------------------------------

bool startsWith(const KeyCodes& sequence, const KeyCodes& read) {
  if (sequence.size() < read.size()) return false;
  for (size_t i = 0; i < read.size(); ++i)
    if (sequence[i] != read[i]) return false;
  return true;
}

// What a sequence that matches no entry gives: the first code, the rest
// read again in order.  With an exclusive, active map the keyboard codes are
// dropped with a bell, and only codes of other kinds are read again.
EditorKey unmatched(const KeyCodes& read, bool active) {
  bool exclusive = settingValue(&Settings::exclusive_map) != 0 && active;
  // Pushed from the last code down to the second, because the stack gives back the newest first:
  // after a, b, c the pushes are c, b, and b is read next. The first code is the return value and
  // is not pushed.
  for (size_t i = read.size(); i-- > 1;) {
    if (!exclusive || !isKeyboardKey(read[i])) keyInput().pushKey(read[i]);
  }
  if (!exclusive) return read.front();
  bell();
  return isKeyboardKey(read.front()) ? EditorKey{KEY_NONE} : read.front();
}

void showMatches(const KeyCodes& read) {
  if (editorState.replaying || terminalName().find("vt10") != std::string::npos) return;
  showMessage("matches " + keysToText(read), commandAttribute());
}

EditorKey matchKeyMap(EditorKey first) {
  const KeyMap& map = editorKeyMap();
  if (map.empty() || !isKeyboardKey(first)) return first;
  bool active = editorState.keyMapActive;
  // An inactive map is searched from its last entry, so that is the one entry that can match.
  size_t entry = active ? 0 : map.size() - 1;
  KeyCodes read{first};
  // The entry index only moves forward, since an entry that fails a shorter prefix also fails a
  // longer one. The first entry that fits decides: with {A,B} ahead of {A}, key A waits for a
  // second key; B gives the first entry's result, while C fits neither and goes to unmatched.
  while (true) {
    while (entry < map.size() && !startsWith(map[entry].sequence, read)) ++entry;
    if (entry == map.size()) return unmatched(read, active);
    if (map[entry].sequence.size() == read.size()) {
      if (read.size() > 1) showStatus();
      return map[entry].result;
    }
    showMatches(read);
    Woken why;
    EditorKey next = waitForKey(false, why);
    // A stop or a pending close gives up the sequence, and the codes read so far are dropped.
    if (why != Woken::KEY) return KEY_NONE;
    read.push_back(next);
  }
}

// The fresh path: the queue through the key map and the reader's own keys.
EditorKey freshKey() {
  while (true) {
    EditorKey code;
    // Asked again on each pass because matchKeyMap may have pushed codes back while its first code
    // was handled here; those must come out before anything newer in the queue.
    if (popReplayed(code)) return code;
    Woken why;
    code = waitForKey(requestsAllowed, why);
    // A pending close also arrives this way, even while requests are not allowed.
    if (why == Woken::REQUEST) return KEY_REQUEST;
    if (why == Woken::STOP) continue;
    editorState.fresh = true;
    if (settingValue(&Settings::key_map)) code = matchKeyMap(code);
    code = multiplierKey(modeKey(fastExchange(code)));
    if (code != KEY_NONE) return code;
    editorState.fresh = false;
  }
}

EditorKey readKey() {
  checkStop();
  editorState.fresh = false;
  editorState.quoted = false;
  while (true) {
    EditorKey code;
    bool replayed = popReplayed(code);
    if (!replayed && editorState.repeatCount > 1 && !editorState.multiplierSet) {
      repeatStep();
      code = editorState.lastKey;
      replayed = true;
    }
    if (!replayed) break;
    code = fastExchange(code);
    if (!isReaderKey(code)) return code;
  }
  EditorKey code = freshKey();
  // Returned before the bookkeeping below, so serving a request does not change lastKey or
  // multiplierSet.
  if (code == KEY_REQUEST) return code;
  editorState.multiplierSet = false;
  if (editorState.fresh) {
    editorState.lastKey = code;
    // A typed key is at macro level 0, so the codes that replayKeys pushes for it get level 1.
    editorState.keyDepth = 0;
  }
  return code;
}

}  // namespace

KeyMap& editorKeyMap() {
  static KeyMap map;
  return map;
}

void allowRequests(bool allowed) { requestsAllowed = allowed; }

EditorKey nextKey() {
  EditorKey code = readKey();
  closePrompt();
  return code;
}

EditorKey nextRawKey() {
  Woken why;
  EditorKey code = waitForKey(false, why);
  closePrompt();
  return code;
}

EditorKey recordMacroKey(EditorKey code) {
  if (!editorState.teaching || !editorState.fresh) return code;
  // These keys are passed on without becoming part of the macro.
  if (code == altKey('T') || code == altKey('E') || code == eventKey('M')) return code;
  if (editorState.lastMacro.size() >= static_cast<size_t>(kMacroLength)) {
    bell();
    return altKey('T');
  }
  editorState.lastMacro.push_back(code);
  char text[40];
  std::snprintf(text, sizeof text, "macro key stroke %d",
                static_cast<int>(editorState.lastMacro.size()));
  showMessage(text, commandAttribute());
  return code;
}

EditorKey nextPromptKey() {
  EditorKey code = nextKey();
  recordMacroKey(code);
  return code;
}

bool replayKeys(const KeyCodes& codes) {
  // popReplayed puts a code's level back into keyDepth, so a macro that replays itself goes one
  // level deeper each round until this limit ends it.
  if (editorState.keyDepth + 1 > kMacroNestingLimit) {
    bell();
    abandonPendingKeys();
    return false;
  }
  pushKeysInOrder(codes, static_cast<uint16_t>(editorState.keyDepth + 1));
  return true;
}

bool takeRepetition(std::initializer_list<EditorKey> keys) {
  if (editorState.repeatCount <= 1 || editorState.multiplierSet) return false;
  if (stopRequested.load() || !keyInput().stackEmpty()) return false;
  // The key is put through Fast mode just as readKey would do before handing it out, so `keys` is
  // compared with what the command loop would have received.
  EditorKey repeated = fastExchange(editorState.lastKey);
  if (std::find(keys.begin(), keys.end(), repeated) == keys.end()) return false;
  repeatStep();
  return true;
}

void abandonPendingKeys() {
  keyInput().abandonPushed();
  editorState.repeatCount = 0;
  editorState.replaying = false;
  editorState.insertHeld = false;  // the text's end was among them
}

void requestStop() {
  // The flag is set before the wake, so the woken wait finds it. The pushed keys are left to the
  // reading thread to abandon.
  stopRequested = true;
  requestUserBreak();
  keyInput().wake();
}

}  // namespace kurvo
