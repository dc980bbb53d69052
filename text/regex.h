// The regular-expression engine of the editor's search and of the plot
// window's coordinate recogniser.  A pattern is compiled once into a list of
// elements and matched against the text of one line at a time.  Matching is
// greedy and never backtracks: every element takes as much as it can and
// never gives any of it back, so a*a matches nothing.  The leftmost match
// wins.
//
// Pattern syntax: a literal character; "." any character; "[...]" a set and
// "[^...]" a negated set (ranges a-z, "\" makes the next character literal);
// "^" the start of the line's text; "$" its end; "(...)" a group; "*" zero or
// more and "+" one or more of the element before (a later quantifier
// replaces an earlier one); "\c" the character c literally.
//
// Every match attempt takes time linear in the line's length, however the
// pattern is built, and a whole search over a line is linear too: results of
// repeated elements are remembered per position for the duration of one call.
#pragma once

#include <cstdint>
#include <string>

#include "text/linelist.h"

namespace kurvo {

// RegexElement::kind
enum : int32_t {
  REGEX_LITERAL = 0,
  REGEX_ANY = 1,
  REGEX_SET = 2,
  REGEX_NOT_SET = 3,
  REGEX_START = 4,
  REGEX_END = 5,
  REGEX_GROUP = 6,
};

// RegexElement::repeat
enum : int32_t { REPEAT_ONCE = 0, REPEAT_ONE_OR_MORE = 1, REPEAT_ZERO_OR_MORE = 2 };

// Groups may nest this deep; a deeper pattern is rejected.
inline constexpr int kRegexMaxGroupDepth = 32;

struct RegexElement {
  int32_t kind;
  int32_t repeat;
  char* text;  // owned: a literal's character, a set's characters; null otherwise
  RegexElement* prev;
  RegexElement* next;
  RegexElement* groupList;  // owned: a group's own list
  // Index of the matcher's per-position table for an element with a
  // quantifier; -1 for the others.
  int32_t memoSlot;
};

// The first element of a compiled list.  The caller owns it and frees it
// with regexFree.
using CompiledRegex = RegexElement*;

// Compiles a NUL-terminated pattern; null when the pattern is rejected (an
// empty pattern, a quantifier with nothing before it, a "\" at the end, an
// unbalanced parenthesis, groups nested too deep) or memory runs out.
CompiledRegex regexCompile(const char* pattern);

// The leftmost match that starts at or after `position`, a pointer into
// `line`'s text.  On success `match` receives a copy of the matched text and
// the start of the match is returned; null when nothing matches.  The end of
// the text is never a start position.  Only the start of the line's text is
// used (for "^").  Throws std::bad_alloc when memory runs out.
const char* regexSearch(const char* position, CompiledRegex pattern, std::string& match,
                        const LineRecord* line);

// A match that starts exactly at `position`; as regexSearch otherwise.
const char* regexMatchAt(const char* position, CompiledRegex pattern, std::string& match,
                         const LineRecord* line);

// Frees the list, its texts and the lists of its groups.  Null is allowed.
void regexFree(CompiledRegex pattern);

}  // namespace kurvo
