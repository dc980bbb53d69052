/*
 * Matches a list of regex elements by plain recursion: sequence chains elements, element handles
 * repetition, and once tries a single occurrence, going back to sequence for groups. A position is
 * passed along as a pointer, and null means no match.
 */
#include "support/plain_regex.h"

#include <cstring>

namespace kurvo::test {

const char* PlainMatcher::sequence(const RegexElement* e, const char* p) const {
  for (; e && p; e = e->next) p = element(e, p);
  return p;
}

const char* PlainMatcher::search(const RegexElement* pattern, const char* from,
                                 const char*& matchEnd) const {
  for (const char* s = from; *s; ++s)
    if ((matchEnd = sequence(pattern, s))) return s;
  return nullptr;
}

const char* PlainMatcher::element(const RegexElement* e, const char* p) const {
  if (e->repeat == REPEAT_ONCE) return once(e, p);
  if (e->repeat == REPEAT_ONE_OR_MORE) {
    p = once(e, p);
    if (!p) return nullptr;
  }
  // Repetition is greedy and gives nothing back: a repeated "a" followed by another "a" fails on
  // "aaa". Stopping at q == p keeps a group that matches nothing from looping forever.
  for (;;) {
    const char* q = once(e, p);
    if (!q || q == p) return p;
    p = q;
  }
}

const char* PlainMatcher::once(const RegexElement* e, const char* p) const {
  // These kinds can match without taking a character, so they come before the end-of-text test.
  switch (e->kind) {
    case REGEX_END:
      return *p ? nullptr : p;
    case REGEX_START:
      return p == lineStart_ ? p : nullptr;
    case REGEX_GROUP:
      return sequence(e->groupList, p);
  }
  // Needed before strchr, which would find the terminating zero in any set.
  if (!*p) return nullptr;
  bool inSet = e->text && std::strchr(e->text, *p) != nullptr;
  switch (e->kind) {
    case REGEX_LITERAL:
      return *p == e->text[0] ? p + 1 : nullptr;
    case REGEX_SET:
      return inSet ? p + 1 : nullptr;
    case REGEX_NOT_SET:
      return inSet ? nullptr : p + 1;
    default:
      return p + 1;
  }
}

}  // namespace kurvo::test
