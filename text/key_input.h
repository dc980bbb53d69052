// The two ways key codes reach the editor thread: the key queue, filled by
// any thread, and the pushback stack, which only the editor thread fills and
// which is read first.  Neither loses a code: both grow as needed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "text/keys.h"

namespace kurvo {

class KeyInput {
 public:
  // --- Any thread ----------------------------------------------------------
  // Each returns the serial number of the queue entry it made (1, 2, ...).
  uint64_t putKey(EditorKey code);
  // One queue entry: when the editor thread takes it, it pushes `pushed` (in
  // this order, so that the last is read first) and reads `queued`.
  uint64_t putSequence(EditorKey queued, KeyCodes pushed);
  // Whether codes wait in the queue or on the stack.
  bool inputPending() const;
  // Wakes a waitKey so that it looks at its interruption test again.
  void wake();
  // Set when popKey found the stack empty; cleared by every push.
  bool stackFoundEmpty() const;

  // --- The editor thread ------------------------------------------------
  // The oldest queued code, or 0 when the queue is empty.
  EditorKey getQueuedKey();
  // Pushes a code; `depth` is how many macro expansions produced it.
  void pushKey(EditorKey code, uint16_t depth = 0);
  // The top of the stack (0 when it is empty) with its depth.
  EditorKey popKey(uint16_t* depth = nullptr);
  EditorKey peekKey() const;
  bool stackEmpty() const;
  // Empties the stack.
  void abandonPushed();

  // What waitKey saw at the moment it was about to block: the serial number
  // of the newest queue entry, and whether the stack was empty.
  struct BlockState {
    uint64_t serial;
    bool stackEmpty;
  };
  // Waits for a queued code.  Returns 0 when `interrupted` (evaluated under
  // the queue's lock) holds instead.  `beforeBlock` runs, with no lock held,
  // each time the queue is found empty just before waiting.
  EditorKey waitKey(const std::function<bool()>& interrupted,
                    const std::function<void(const BlockState&)>& beforeBlock);

  // Empties queue and stack (start-up).
  void clear();

 private:
  struct Entry {
    EditorKey queued;
    KeyCodes pushed;
  };
  struct Pushed {
    EditorKey code;
    uint16_t depth;
  };
  EditorKey takeEntryLocked();

  mutable std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<Entry> queue_;
  std::vector<Pushed> stack_;
  uint64_t serial_ = 0;
  bool stackFoundEmpty_ = false;
};

// The program's one key input.
KeyInput& keyInput();

inline uint64_t putKey(EditorKey code) { return keyInput().putKey(code); }
inline uint64_t putSequence(EditorKey queued, KeyCodes pushed) {
  return keyInput().putSequence(queued, std::move(pushed));
}
inline bool inputPending() { return keyInput().inputPending(); }
inline void pushKey(EditorKey code, uint16_t depth = 0) { keyInput().pushKey(code, depth); }
inline EditorKey popKey() { return keyInput().popKey(); }
inline EditorKey getQueuedKey() { return keyInput().getQueuedKey(); }

// Pushes `codes` so that they are read in their order (last code first).
void pushKeysInOrder(const KeyCodes& codes, uint16_t depth = 0);

}  // namespace kurvo
