// kurvo.cfg and the key map file through their readers.  The input is the
// configuration file, then optionally a line "--keymap--" and the key map.
// After reading, the settings must hold what validation promises; the key
// map's results are mapped back to their sequences.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/session.h"
#include "fuzz_support.h"
#include "text/config.h"
#include "text/keys.h"
#include "text/settings.h"

namespace {

constexpr std::string_view kSeparator = "\n--keymap--\n";

// The corrections: a negative undo limit becomes 0, a negative right margin
// its default, a left margin beyond the right one 0, an indentation beyond
// the right margin 0, a tab size outside 1..80 8.
void checkValidated(const kurvo::Settings& s) {
  using kurvo::fuzz::check;
  check(s.undo_limit >= 0, "a negative undo limit after validation");
  check(s.right_margin >= 0, "a negative right margin after validation");
  check(s.left_margin <= s.right_margin, "a left margin beyond the right one after validation");
  check(s.indent == 0 || s.left_margin + s.indent <= s.right_margin,
        "an indentation beyond the right margin after validation");
  check(s.tab_size >= 1 && s.tab_size <= 80, "a tab size outside 1..80 after validation");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo;
  using namespace kurvo::fuzz;
  setUpOnce();
  InWorkDirectory here;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(kSeparator);
  std::string_view config = input.substr(0, split);
  std::string_view keyMap = split == std::string_view::npos
                                ? std::string_view()
                                : input.substr(split + kSeparator.size());

  writeInput("kurvo.cfg", config);
  loadSettings(builtinNames());
  checkValidated(settingsSnapshot());

  writeInput(kKeyMapFileName, keyMap);
  KeyMap map;
  Message message;
  if (readKeyMap(map, message, workDirectory()) == 0) {
    KeyCodes codes;
    for (const KeyMapEntry& entry : map) codes.push_back(entry.result);
    mapToKeys(map, codes);
  }
  return 0;
}
