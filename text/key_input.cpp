// The key queue and the pushback stack.
#include "text/key_input.h"

#include <utility>

namespace kurvo {

uint64_t KeyInput::putKey(EditorKey code) { return putSequence(code, {}); }

uint64_t KeyInput::putSequence(EditorKey queued, KeyCodes pushed) {
  uint64_t serial;
  {
    // Entry and serial change under one lock, so serial order is queue order.
    std::lock_guard hold(lock_);
    queue_.push_back({queued, std::move(pushed)});
    serial = ++serial_;
  }
  arrived_.notify_all();
  return serial;
}

bool KeyInput::inputPending() const {
  std::lock_guard hold(lock_);
  return !queue_.empty() || !stack_.empty();
}

// Taking the lock and dropping it waits out a waitKey that has tested `interrupted` but not yet
// blocked; without this the notification could fall in between and be lost. Make the condition
// true before calling.
void KeyInput::wake() {
  { std::lock_guard hold(lock_); }
  arrived_.notify_all();
}

bool KeyInput::stackFoundEmpty() const {
  std::lock_guard hold(lock_);
  return stackFoundEmpty_;
}

EditorKey KeyInput::takeEntryLocked() {
  if (queue_.empty()) return KEY_NONE;
  Entry entry = std::move(queue_.front());
  queue_.pop_front();
  // The last of `pushed` ends on top of the stack; `queued` is returned directly and so is read
  // before them.
  for (EditorKey code : entry.pushed) stack_.push_back({code, 0});
  if (!entry.pushed.empty()) stackFoundEmpty_ = false;
  return entry.queued;
}

EditorKey KeyInput::getQueuedKey() {
  std::lock_guard hold(lock_);
  return takeEntryLocked();
}

void KeyInput::pushKey(EditorKey code, uint16_t depth) {
  std::lock_guard hold(lock_);
  stack_.push_back({code, depth});
  stackFoundEmpty_ = false;
}

EditorKey KeyInput::popKey(uint16_t* depth) {
  std::lock_guard hold(lock_);
  if (stack_.empty()) {
    stackFoundEmpty_ = true;
    if (depth) *depth = 0;
    return KEY_NONE;
  }
  Pushed top = stack_.back();
  stack_.pop_back();
  if (depth) *depth = top.depth;
  return top.code;
}

EditorKey KeyInput::peekKey() const {
  std::lock_guard hold(lock_);
  return stack_.empty() ? EditorKey{KEY_NONE} : stack_.back().code;
}

bool KeyInput::stackEmpty() const {
  std::lock_guard hold(lock_);
  return stack_.empty();
}

// Leaves stackFoundEmpty_ as it was: only a popKey on an empty stack sets it.
void KeyInput::abandonPushed() {
  std::lock_guard hold(lock_);
  stack_.clear();
}

EditorKey KeyInput::waitKey(const std::function<bool()>& interrupted,
                            const std::function<void(const BlockState&)>& beforeBlock) {
  std::unique_lock hold(lock_);
  while (true) {
    if (!queue_.empty()) return takeEntryLocked();
    if (interrupted && interrupted()) return KEY_NONE;
    if (beforeBlock) {
      // Taken under the lock, so that serial and stack state belong together.
      BlockState state{serial_, stack_.empty()};
      hold.unlock();
      beforeBlock(state);
      hold.lock();
      if (!queue_.empty()) continue;
      if (interrupted && interrupted()) return KEY_NONE;
      // Nothing arrived meanwhile: block until something does.  A key put
      // after this check notifies once we wait.
      if (serial_ != state.serial) continue;
    }
    // There is no predicate here: after any wake-up, even a spurious one, the loop repeats every
    // test and calls beforeBlock again.
    arrived_.wait(hold);
  }
}

// serial_ runs on, so a serial number is not given out twice.
void KeyInput::clear() {
  std::lock_guard hold(lock_);
  queue_.clear();
  stack_.clear();
}

KeyInput& keyInput() {
  static KeyInput input;
  return input;
}

void pushKeysInOrder(const KeyCodes& codes, uint16_t depth) {
  // Walks backwards because the stack is last in, first out: for codes A, B it pushes B, then A,
  // and A is popped first.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) keyInput().pushKey(*it, depth);
}

}  // namespace kurvo
