// Regex patterns and subjects against the plain matcher: the input is a
// pattern, a line end and the subject (each cut at a NUL, the subject at
// its first line end too, as a line of text never holds one).  Every search
// and every match at a position must agree with matching every element from
// scratch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "support/plain_regex.h"
#include "text/linelist.h"
#include "text/regex.h"

namespace {

// The plain matcher takes time of a power of the subject's length.
constexpr size_t kSubjectLimit = 64;
constexpr size_t kPatternLimit = 256;

std::string cut(std::string_view text, size_t limit) {
  text = text.substr(0, text.find('\0'));
  text = text.substr(0, text.find('\n'));
  return std::string(text.substr(0, limit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo;
  using kurvo::fuzz::check;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\n');
  std::string pattern = cut(input.substr(0, split), kPatternLimit);
  std::string subject =
      split == std::string_view::npos ? "" : cut(input.substr(split + 1), kSubjectLimit);
  CompiledRegex compiled = regexCompile(pattern.c_str());
  if (!compiled) return 0;
  LineRecord line{};
  line.text = subject.data();
  const char* base = subject.c_str();
  test::PlainMatcher plain(base);
  for (size_t from = 0; from <= subject.size(); ++from) {
    const std::string where = pattern + " in " + subject + " from " + std::to_string(from);
    const char* expectedEnd = nullptr;
    const char* expected = plain.search(compiled, base + from, expectedEnd);
    std::string matched;
    const char* found = regexSearch(base + from, compiled, matched, &line);
    check(found == expected, "search: " + where);
    if (found) check(matched == std::string(expected, expectedEnd), "search's text: " + where);
    if (from == subject.size()) continue;  // never a start position
    const char* end = plain.sequence(compiled, base + from);
    matched.clear();
    found = regexMatchAt(base + from, compiled, matched, &line);
    check((found != nullptr) == (end != nullptr), "match at: " + where);
    if (found) check(matched == std::string(base + from, end), "match's text: " + where);
  }
  regexFree(compiled);
  return 0;
}
