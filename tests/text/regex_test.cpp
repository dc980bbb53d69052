// The regular-expression engine: compiling, searching and matching at a
// position, on the cases the editor's search and the plot window rely on.
#include "text/regex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/plain_regex.h"

namespace {

using kurvo::CompiledRegex;
using kurvo::LineRecord;
using kurvo::regexCompile;
using kurvo::RegexElement;
using kurvo::regexFree;
using kurvo::regexMatchAt;
using kurvo::regexSearch;
using kurvo::test::PlainMatcher;

// The last set of each half holds no comma, so its greedy repeat stops before one. For "3.5,-2"
// the first `[0-9]+` takes "3", `\.*` takes ".", the last set takes "5", and after the comma the
// second half takes "-2".
const char* const coordPattern =
    "[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*,[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*";

// A compiled pattern freed with the test.
struct Pattern {
  // `compiled` is null when the pattern is rejected, so the tests check it before they search with
  // it.
  explicit Pattern(const std::string& text) : compiled(regexCompile(text.c_str())) {}
  ~Pattern() { regexFree(compiled); }
  // Two copies would hold the same compiled list, and each destructor would free it.
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  CompiledRegex compiled;
};

// A line record around a text, as the editor hands one over.
struct Line {
  // `record.text` points into this object's own string, so it is set only after the move into
  // `text`. Changing or moving `text` afterwards can leave the record pointing at the wrong
  // buffer.
  explicit Line(std::string t) : text(std::move(t)) { record.text = text.data(); }
  std::string text;
  LineRecord record{};
};

struct SearchCase {
  const char* pattern;
  const char* text;
  // The search begins at this offset, but `start` still counts from the beginning of the text: "b"
  // in "abcb" from 2 is expected at 3.
  int from;   // start position of the search
  int start;  // expected start of the match, -1 for none
  const char* matched;
};

// Searches `c.text` from `c.from`; the start index, -1 for no match.
int search(const SearchCase& c, std::string& matched) {
  // A pattern that does not compile gives -2, which no table row expects, so it cannot pass for a
  // plain "no match".
  Pattern p(c.pattern);
  EXPECT_NE(p.compiled, nullptr) << c.pattern;
  if (!p.compiled) return -2;
  Line line(c.text);
  // `found` points into `line.text`, so it is turned into an index before the line goes out of
  // scope.
  const char* found = regexSearch(line.text.c_str() + c.from, p.compiled, matched, &line.record);
  return found ? static_cast<int>(found - line.text.c_str()) : -1;
}

// Repeats are greedy and give nothing back. In `(a(bc)*)+d` on "abcbcaad" the outer group runs
// three times, over "abcbc", "a" and "a", and then `d` takes the last character.
TEST(Regex, SearchTable) {
  const SearchCase cases[] = {
      {"colou*r", "color", 0, 0, "color"},
      {"colou*r", "colour", 0, 0, "colour"},
      {"colou*r", "the colouur", 0, 4, "colouur"},
      {"ab+c", "abbbc", 0, 0, "abbbc"},
      {"ab+c", "ac", 0, -1, ""},
      {"a*a", "aaa", 0, -1, ""},  // a* has taken every a: no backtracking
      {"a*b", "aaab", 0, 0, "aaab"},
      {"^ab", "abc", 0, 0, "ab"},
      {"^ab", "cab", 0, -1, ""},
      {"^ab", "abab", 1, -1, ""},  // ^ is the start of the line, not of the search
      {"b$", "abb", 0, 2, "b"},
      {"$", "abc", 0, -1, ""},  // the end of the text is never a start position
      {"x*", "abc", 0, 0, ""},  // an empty match at the first position
      {"[a-c]+", "xxabcx", 0, 2, "abc"},
      {"[^0-9]+", "12ab3", 0, 2, "ab"},
      {"\\.", "a.b", 0, 1, "."},
      {"\\.", "ab", 0, -1, ""},
      {"a.c", "xabc", 0, 1, "abc"},
      {"[\\-+]", "3-", 0, 1, "-"},
      {"[\\-+]", "3+", 0, 1, "+"},
      {"[\\-+]", "3\\", 0, -1, ""},
      {"[a-]", "x-", 0, 1, "-"},  // a minus before "]" is itself
      {"[z-a]", "a", 0, -1, ""},  // a range running downwards holds its first character only
      {"[z-a]", "z", 0, 0, "z"},
      {"[]x", "x", 0, -1, ""},  // an empty set matches nothing
      {"[^]x", "ax", 0, 0, "ax"},
      {"[abc", "xb", 0, 1, "b"},  // a set left open ends with the pattern
      {"(ab)+", "xababy", 0, 1, "abab"},
      {"(ab)c", "abc", 0, 0, "abc"},
      {"(a(bc)*)+d", "abcbcaad", 0, 0, "abcbcaad"},
      {"()*a", "ba", 0, 1, "a"},  // an empty group repeated does not loop
      {"(^)*a", "a", 0, 0, "a"},
      {"a*+b", "aab", 0, 0, "aab"},  // a*+ behaves as a+
      {"a*+b", "b", 0, -1, ""},
      {"\\(x\\)", "f(x)", 0, 1, "(x)"},
      {"(a\\))", "a)", 0, 0, "a)"},  // an escaped parenthesis does not close the group
      {"b", "abcb", 2, 3, "b"},
      {"b", "abc", 2, -1, ""},
      {"a", "", 0, -1, ""},
      {"a*", "", 0, -1, ""},
  };
  for (const auto& c : cases) {
    // The marker text lets the failing rows show that the buffer was left alone; the matching rows
    // show that it is replaced, even by an empty match.
    std::string matched = "previous";
    int start = search(c, matched);
    EXPECT_EQ(start, c.start) << c.pattern << " in " << c.text;
    if (start >= 0) {
      EXPECT_EQ(matched, c.matched) << c.pattern << " in " << c.text;
    } else {
      EXPECT_EQ(matched, "previous") << "a failed search keeps the buffer";
    }
  }
}

TEST(Regex, MatchAtTable) {
  struct Case {
    const char* pattern;
    const char* text;
    int at;
    // Null and "" are different results: `x*` at 1 of "abc" matches with nothing taken, while at
    // 3, the end of the text, it does not match at all.
    const char* matched;  // null: no match
  };
  const Case cases[] = {
      {"b+", "abbc", 1, "bb"}, {"b+", "abbc", 0, nullptr}, {"^a", "aa", 1, nullptr},
      {"^a", "aa", 0, "a"},    {"c$", "abc", 2, "c"},      {"x*", "abc", 3, nullptr},
      {"x*", "abc", 1, ""},
  };
  for (const auto& c : cases) {
    Pattern p(c.pattern);
    // The assertion ends the test here, because the calls below need a compiled pattern.
    ASSERT_NE(p.compiled, nullptr) << c.pattern;
    Line line(c.text);
    std::string matched;
    const char* at = line.text.c_str() + c.at;
    const char* found = regexMatchAt(at, p.compiled, matched, &line.record);
    if (!c.matched) {
      EXPECT_EQ(found, nullptr) << c.pattern << " at " << c.at << " of " << c.text;
    } else {
      // A match is reported as the very pointer that was passed in, not as its end; the length is
      // known only from `matched`.
      EXPECT_EQ(found, at) << c.pattern << " at " << c.at << " of " << c.text;
      EXPECT_EQ(matched, c.matched);
    }
  }
}

// In "-1e-3,+4" the exponent "e-3" is taken by the last set of the first half, as that set also
// holds e, E and the signs. "1, 2" fails because no set takes the space after the comma.
TEST(Regex, CoordinatePattern) {
  const SearchCase cases[] = {
      {coordPattern, "3.5,-2", 0, 0, "3.5,-2"},
      {coordPattern, "-1e-3,+4", 0, 0, "-1e-3,+4"},
      {coordPattern, "12.5,-3e2", 0, 0, "12.5,-3e2"},
      {coordPattern, "-.5,7", 0, 0, "-.5,7"},
      {coordPattern, "moveto(3.5,-2);", 0, 7, "3.5,-2"},
      {coordPattern, "1, 2", 0, -1, ""},
      {coordPattern, "x,y", 0, -1, ""},
  };
  for (const auto& c : cases) {
    std::string matched;
    EXPECT_EQ(search(c, matched), c.start) << c.text;
    if (c.start >= 0) {
      EXPECT_EQ(matched, c.matched);
    }
  }

  // The plot window asks whether a pair stands at the cursor.
  Pattern p(coordPattern);
  // "lineto(" is seven characters long, so offset 7 is the "3" and offset 6 the parenthesis.
  Line line("lineto(3.5,-2);");
  std::string matched;
  EXPECT_EQ(regexMatchAt(line.text.c_str() + 7, p.compiled, matched, &line.record),
            line.text.c_str() + 7);
  EXPECT_EQ(matched, "3.5,-2");
  // Only the given position is tried. A search from offset 6 would go on and find the pair at 7.
  EXPECT_EQ(regexMatchAt(line.text.c_str() + 6, p.compiled, matched, &line.record), nullptr);
}

TEST(Regex, RejectedPatterns) {
  // The parentheses balance, so the one level above the limit is the only reason for rejecting
  // this pattern.
  std::string deep(kurvo::kRegexMaxGroupDepth + 1, '(');
  deep.append(1, 'a').append(kurvo::kRegexMaxGroupDepth + 1, ')');
  const std::string rejected[] = {
      "",    "a)",  ")",    "(a",  "((a)",
      "*a",  "+",   "(*a)", "a\\", "[a\\",
      "ab(", "a|(", "x(+)", deep,  std::string(100000, '(').append(1, 'a'),
  };
  // The message is cut to 40 characters because one of the patterns is over 100000 long.
  for (const auto& pattern : rejected)
    EXPECT_EQ(regexCompile(pattern.c_str()), nullptr) << pattern.substr(0, 40);
  EXPECT_EQ(regexCompile(nullptr), nullptr);

  // This is the other side of the limit: exactly `kRegexMaxGroupDepth` levels must compile and
  // also match.
  std::string deepest(kurvo::kRegexMaxGroupDepth, '(');
  deepest.append(1, 'a').append(kurvo::kRegexMaxGroupDepth, ')');
  Pattern p(deepest);
  ASSERT_NE(p.compiled, nullptr);
  Line line("ba");
  std::string matched;
  EXPECT_NE(regexSearch(line.text.c_str(), p.compiled, matched, &line.record), nullptr);
  EXPECT_EQ(matched, "a");
}

TEST(Regex, CompiledElements) {
  Pattern p("x[a-c\\]]*(y.)+$");
  ASSERT_NE(p.compiled, nullptr);
  // The elements form a list linked by `next` and `prev`, and `e` walks it in pattern order.
  const RegexElement* e = p.compiled;
  EXPECT_EQ(e->kind, kurvo::REGEX_LITERAL);
  EXPECT_STREQ(e->text, "x");
  e = e->next;
  EXPECT_EQ(e->kind, kurvo::REGEX_SET);
  EXPECT_EQ(e->repeat, kurvo::REPEAT_ZERO_OR_MORE);
  // A set is stored expanded and not in the order written: the range a-c becomes three characters,
  // and the escaped bracket, last in the pattern, comes first.
  EXPECT_STREQ(e->text, "]abc");
  EXPECT_EQ(e->prev, p.compiled);
  e = e->next;
  EXPECT_EQ(e->kind, kurvo::REGEX_GROUP);
  EXPECT_EQ(e->repeat, kurvo::REPEAT_ONE_OR_MORE);
  // A group keeps its contents in a list of its own and has no text. The assertion guards the
  // dereferences that follow.
  ASSERT_NE(e->groupList, nullptr);
  EXPECT_EQ(e->groupList->kind, kurvo::REGEX_LITERAL);
  EXPECT_EQ(e->groupList->next->kind, kurvo::REGEX_ANY);
  EXPECT_EQ(e->text, nullptr);
  e = e->next;
  EXPECT_EQ(e->kind, kurvo::REGEX_END);
  EXPECT_EQ(e->next, nullptr);
}

// Nothing measures time here. A matcher that tried every way of splitting the run of a's among
// nested repeats would show itself by not finishing.
TEST(Regex, LongLinesAndPathologicalPatterns) {
  const std::string as(100000, 'a');
  struct Case {
    const char* pattern;
    std::string text;
    int start;
    // Compared only when a match is found. The 99990 digits with ",2" make 99992, and `a$` takes
    // just the last character, at index 99999.
    size_t length;
  };
  const Case cases[] = {
      {"(a*)*b", as, -1, 0},
      {"((a[ab]*c)*a)*x", as, -1, 0},
      {".*x", as, -1, 0},
      {"(((a+)+)+)+$", as, 0, as.size()},
      {coordPattern, std::string(100000, '1'), -1, 0},
      {coordPattern, std::string(99990, '1').append(",2"), 0, 99992},
      {"a$", as, 99999, 1},
  };
  for (const auto& c : cases) {
    Pattern p(c.pattern);
    ASSERT_NE(p.compiled, nullptr) << c.pattern;
    Line line(c.text);
    std::string matched;
    const char* found = regexSearch(line.text.c_str(), p.compiled, matched, &line.record);
    int start = found ? static_cast<int>(found - line.text.c_str()) : -1;
    EXPECT_EQ(start, c.start) << c.pattern;
    if (found) {
      EXPECT_EQ(matched.size(), c.length) << c.pattern;
    }
  }

  // One element per character gives a list of 100000, so code that recursed once per element would
  // go that deep on the stack.
  const std::string longPattern(100000, 'a');
  Pattern p(longPattern);
  ASSERT_NE(p.compiled, nullptr);
  // The leading "b" makes the first position fail, so the match has to start at 1.
  Line line(std::string(1, 'b').append(as));
  std::string matched;
  EXPECT_EQ(regexSearch(line.text.c_str(), p.compiled, matched, &line.record),
            line.text.c_str() + 1);
}

// Random patterns over a few characters, groups and quantifiers.
std::string randomPattern(std::mt19937& rng, int depth = 0) {
  const char* const atoms[] = {"a", "b", ".", "[ab]", "[^a]", "^", "$"};
  std::string p;
  // At least one atom is always added, so neither a pattern nor a group is empty.
  int n = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) {
    // Groups nest at most three deep, which ends the recursion.
    if (depth < 3 && rng() % 4 == 0)
      p.append(1, '(').append(randomPattern(rng, depth + 1)).append(1, ')');
    else
      p += atoms[rng() % 7];
    // A quantifier always follows an atom or a closed group, never another quantifier, so the
    // result is expected to compile.
    switch (rng() % 3) {
      case 1:
        p += "*";
        break;
      case 2:
        p += "+";
        break;
    }
  }
  return p;
}

TEST(Regex, AgreesWithPlainMatchingOnRandomPatterns) {
  // The fixed seed repeats the same patterns and texts on each run. An extra draw anywhere changes
  // all the cases after it.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = randomPattern(rng);
    std::string text;
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) text += "abc"[rng() % 3];
    Pattern p(pattern);
    ASSERT_NE(p.compiled, nullptr) << pattern;
    Line line(text);
    // Both matchers work on this one buffer, which makes their returned pointers comparable.
    const char* base = line.text.c_str();
    PlainMatcher plain(base);
    // An empty text has no size to take a remainder by, so it is searched from 0.
    int from = text.empty() ? 0 : static_cast<int>(rng() % text.size());

    const char* expectedEnd = nullptr;
    const char* expected = plain.search(p.compiled, base + from, expectedEnd);

    std::string matched;
    const char* found = regexSearch(base + from, p.compiled, matched, &line.record);
    // Stopping at the first disagreement also ensures that `expected` and `expectedEnd` describe a
    // real match when they are used below.
    ASSERT_EQ(found, expected) << pattern << " in " << text << " from " << from;
    if (found) {
      EXPECT_EQ(matched, std::string(expected, expectedEnd)) << pattern << " in " << text;
    }
  }
}

}  // namespace
