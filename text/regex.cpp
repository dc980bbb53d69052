#include "text/regex.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kurvo {

namespace {

// --- Compiling -------------------------------------------------------------

RegexElement* newElement(int32_t kind) {
  return new RegexElement{kind, REPEAT_ONCE, nullptr, nullptr, nullptr, nullptr, -1};
}

char* copyText(const char* text, size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// A list being built; frees what it holds unless released.
class ElementList {
 public:
  ElementList() = default;
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;
  ~ElementList() { regexFree(first_); }

  RegexElement* last() const { return last_; }
  void append(RegexElement* e) {
    e->prev = last_;
    if (last_)
      last_->next = e;
    else
      first_ = e;
    last_ = e;
  }
  RegexElement* release() {
    RegexElement* first = first_;
    first_ = last_ = nullptr;
    return first;
  }

 private:
  RegexElement* first_ = nullptr;
  RegexElement* last_ = nullptr;
};

// The characters of a set, each at most once, in code order.
class CharSet {
 public:
  void add(char c) {
    if (c != '\0') present_[static_cast<unsigned char>(c)] = true;
  }
  // Adds first, then every code after it up to and including last, codes
  // compared as signed bytes: a range that runs downwards adds only first.
  void addRange(char first, char last) {
    add(first);
    for (int code = static_cast<signed char>(first) + 1; code <= static_cast<signed char>(last);
         ++code)
      add(static_cast<char>(code));
  }
  char* text() const {
    char chars[256];
    size_t n = 0;
    for (int code = 1; code < 256; ++code)
      if (present_[code]) chars[n++] = static_cast<char>(code);
    return copyText(chars, n);
  }

 private:
  bool present_[256] = {};
};

class Compiler {
 public:
  explicit Compiler(const char* pattern) : p_(pattern) {}

  // The whole pattern; null when it is rejected.
  RegexElement* compile() {
    RegexElement* first = nullptr;
    if (!compileList(0, first)) return nullptr;
    return first;
  }

 private:
  // Compiles up to the end of the pattern (depth 0) or the ")" that closes
  // the group being compiled (depth > 0).
  bool compileList(int depth, RegexElement*& first) {
    ElementList list;
    for (;;) {
      char c = *p_;
      if (c == '\0') {
        if (depth > 0) return false;  // a group left open
        break;
      }
      ++p_;
      if (c == ')') {
        if (depth == 0) return false;  // no group to close
        break;
      }
      if (c == '*' || c == '+') {
        if (!applyQuantifier(list.last(), c == '*' ? REPEAT_ZERO_OR_MORE : REPEAT_ONE_OR_MORE))
          return false;
        continue;
      }
      RegexElement* e = compileElement(c, depth);
      if (!e) return false;
      list.append(e);
    }
    first = list.release();
    return first != nullptr || depth > 0;
  }

  bool applyQuantifier(RegexElement* last, int32_t repeat) {
    if (!last) return false;
    last->repeat = repeat;
    if (last->memoSlot < 0) last->memoSlot = slots_++;
    return true;
  }

  RegexElement* compileElement(char c, int depth) {
    switch (c) {
      case '$':
        return newElement(REGEX_END);
      case '^':
        return newElement(REGEX_START);
      case '.':
        return newElement(REGEX_ANY);
      case '[':
        return compileSet();
      case '(':
        return compileGroup(depth + 1);
      case '\\':
        if (*p_ == '\0') return nullptr;
        return literal(*p_++);
      default:
        return literal(c);
    }
  }

  RegexElement* literal(char c) {
    std::unique_ptr<RegexElement> e(newElement(REGEX_LITERAL));
    e->text = copyText(&c, 1);
    return e.release();
  }

  // After "[": the characters up to "]" or the end of the pattern.
  RegexElement* compileSet() {
    int32_t kind = REGEX_SET;
    if (*p_ == '^') {
      kind = REGEX_NOT_SET;
      ++p_;
    }
    CharSet set;
    while (*p_ != '\0' && *p_ != ']') {
      char first;
      if (!setCharacter(first)) return nullptr;
      if (*p_ == '-' && p_[1] != '\0' && p_[1] != ']') {
        ++p_;
        char last;
        if (!setCharacter(last)) return nullptr;
        set.addRange(first, last);
      } else {
        set.add(first);
      }
    }
    if (*p_ == ']') ++p_;
    std::unique_ptr<RegexElement> e(newElement(kind));
    e->text = set.text();
    return e.release();
  }

  // One character of a set, "\" taking the next one literally.
  bool setCharacter(char& c) {
    if (*p_ == '\\') {
      ++p_;
      if (*p_ == '\0') return false;
    }
    c = *p_++;
    return true;
  }

  RegexElement* compileGroup(int depth) {
    if (depth > kRegexMaxGroupDepth) return nullptr;
    RegexElement* inner = nullptr;
    if (!compileList(depth, inner)) return nullptr;
    RegexElement* e = nullptr;
    try {
      e = newElement(REGEX_GROUP);
    } catch (...) {
      regexFree(inner);
      throw;
    }
    e->groupList = inner;
    return e;
  }

  const char* p_;
  int32_t slots_ = 0;
};

int32_t slotCount(const RegexElement* list) {
  int32_t count = 0;
  for (const RegexElement* e = list; e; e = e->next) {
    if (e->memoSlot >= count) count = e->memoSlot + 1;
    if (e->groupList) {
      int32_t inner = slotCount(e->groupList);
      if (inner > count) count = inner;
    }
  }
  return count;
}

// --- Matching --------------------------------------------------------------

// Per-position results of one repeated element: where its repetition from a
// position ends.  Pages are made when first touched, so that a short match in
// a long line costs little.
class PositionMemo {
 public:
  static constexpr size_t kUnknown = 0;

  explicit PositionMemo(size_t positions) : pages_(positions / kPageSize + 1) {}

  // The end offset stored for `offset`, plus one; kUnknown when none.
  size_t get(size_t offset) const {
    const auto& page = pages_[offset / kPageSize];
    return page ? page[offset % kPageSize] : kUnknown;
  }
  void set(size_t offset, size_t endOffset) {
    auto& page = pages_[offset / kPageSize];
    if (!page) page.reset(new size_t[kPageSize]());
    page[offset % kPageSize] = endOffset + 1;
  }

 private:
  static constexpr size_t kPageSize = 256;
  std::vector<std::unique_ptr<size_t[]>> pages_;
};

// One call's matching state over the text from `base` to its NUL.  The
// result of matching an element at a position depends only on the element,
// the position and the line's start, so it is remembered for the rest of the
// call: every repetition is then computed at most once per position and a
// whole search stays linear in the text.
class Matcher {
 public:
  Matcher(const char* lineStart, const char* base, int32_t slots)
      : lineStart_(lineStart), base_(base), length_(std::strlen(base)) {
    memos_.reserve(slots);
    for (int32_t i = 0; i < slots; ++i) memos_.emplace_back(length_ + 1);
  }

  // Where the list matched as a sequence from p ends, or null.
  const char* sequence(const RegexElement* list, const char* p) {
    for (const RegexElement* e = list; e && p; e = e->next) p = element(e, p);
    return p;
  }

 private:
  const char* element(const RegexElement* e, const char* p) {
    switch (e->repeat) {
      case REPEAT_ZERO_OR_MORE:
        return repetition(e, p);
      case REPEAT_ONE_OR_MORE: {
        const char* q = once(e, p);
        return q ? repetition(e, q) : nullptr;
      }
      default:
        return once(e, p);
    }
  }

  // The element matched as if it had no quantifier.
  const char* once(const RegexElement* e, const char* p) {
    switch (e->kind) {
      case REGEX_END:
        return *p == '\0' ? p : nullptr;
      case REGEX_START:
        return p == lineStart_ ? p : nullptr;
      case REGEX_GROUP:
        return sequence(e->groupList, p);
      default:
        break;
    }
    if (*p == '\0') return nullptr;
    switch (e->kind) {
      case REGEX_LITERAL:
        return *p == e->text[0] ? p + 1 : nullptr;
      case REGEX_SET:
        return std::strchr(e->text, *p) ? p + 1 : nullptr;
      case REGEX_NOT_SET:
        return std::strchr(e->text, *p) ? nullptr : p + 1;
      default:  // REGEX_ANY
        return p + 1;
    }
  }

  // Zero or more: the element again and again from the position reached, as
  // long as it matches and advances.  Every position the repetition passes
  // through ends where this one ends, so all of them are remembered.
  const char* repetition(const RegexElement* e, const char* p) {
    PositionMemo& memo = memos_[e->memoSlot];
    const size_t chainStart = chain_.size();
    const char* q = p;
    const char* end = nullptr;
    while (!end) {
      size_t known = memo.get(q - base_);
      if (known != PositionMemo::kUnknown) {
        end = base_ + (known - 1);
        break;
      }
      chain_.push_back(q);
      const char* next = once(e, q);
      if (!next || next == q)
        end = q;
      else
        q = next;
    }
    for (size_t i = chainStart; i < chain_.size(); ++i) memo.set(chain_[i] - base_, end - base_);
    chain_.resize(chainStart);
    return end;
  }

  const char* lineStart_;
  const char* base_;
  size_t length_;
  std::vector<PositionMemo> memos_;
  std::vector<const char*> chain_;  // positions of the repetitions in progress
};

const char* lineStartOf(const LineRecord* line) { return line ? line->text : nullptr; }

}  // namespace

CompiledRegex regexCompile(const char* pattern) {
  if (!pattern) return nullptr;
  try {
    return Compiler(pattern).compile();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

const char* regexSearch(const char* position, CompiledRegex pattern, std::string& match,
                        const LineRecord* line) {
  if (!position || !pattern) return nullptr;
  Matcher matcher(lineStartOf(line), position, slotCount(pattern));
  for (const char* start = position; *start != '\0'; ++start) {
    if (const char* end = matcher.sequence(pattern, start)) {
      match.assign(start, end - start);
      return start;
    }
  }
  return nullptr;
}

const char* regexMatchAt(const char* position, CompiledRegex pattern, std::string& match,
                         const LineRecord* line) {
  if (!position || !pattern || *position == '\0') return nullptr;
  Matcher matcher(lineStartOf(line), position, slotCount(pattern));
  const char* end = matcher.sequence(pattern, position);
  if (!end) return nullptr;
  match.assign(position, end - position);
  return position;
}

void regexFree(CompiledRegex pattern) {
  RegexElement* e = pattern;
  while (e) {
    RegexElement* next = e->next;
    regexFree(e->groupList);
    delete[] e->text;
    delete e;
    e = next;
  }
}

}  // namespace kurvo
