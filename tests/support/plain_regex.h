// The regex matcher taken literally: every element from scratch at every
// position, with no remembered results.  The engine's searches must agree
// with it (the regex tests and the regex fuzz target compare them).
#pragma once

#include "text/regex.h"

namespace kurvo::test {

class PlainMatcher {
 public:
  explicit PlainMatcher(const char* lineStart) : lineStart_(lineStart) {}

  // Where the elements from `e` on, matched at `p`, end; null when they do not match.
  const char* sequence(const RegexElement* e, const char* p) const;

  // The leftmost match starting at or after `from` (never at the text's
  // end): its start, and its end in `matchEnd`; null when none.
  const char* search(const RegexElement* pattern, const char* from, const char*& matchEnd) const;

 private:
  const char* element(const RegexElement* e, const char* p) const;
  const char* once(const RegexElement* e, const char* p) const;

  const char* lineStart_;
};

}  // namespace kurvo::test
