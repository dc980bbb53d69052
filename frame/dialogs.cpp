/*
 * Converts between the editor's snapshot and the contents of the frame's dialogs. Opening
 * functions copy what a dialog shows out of the snapshot, and the request functions turn the
 * user's entries into an EditorRequest or key sequence for the caller to pass on. Entry texts are
 * cut to the field length on the way, and nothing is kept between calls.
 */
#include "frame/dialogs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/window_services.h"

namespace kurvo {

namespace {

// Applied both on opening and on OK, so option bits without a check box never pass through the
// dialog.
constexpr int kSearchBits =
    SEARCH_UP | SEARCH_BLOCK | SEARCH_IGNORE_CASE | SEARCH_LOOP | SEARCH_REGEX;

// keys and answers run in parallel, and keys must be upper case because only the pressed key is
// converted. Since 0 means no match, no answer may be 0.
int keyAnswer(char key, const char* keys, const int* answers) {
  char k = char(std::toupper(static_cast<unsigned char>(key)));
  for (int i = 0; keys[i]; ++i)
    if (k == keys[i]) return answers[i];
  return 0;
}

}  // namespace

std::string entryText(const std::string& typed) { return typed.substr(0, kEntryLength); }

EditorRequest entryRequest(RequestKind kind, const std::string& typed) {
  EditorRequest r;
  r.kind = kind;
  r.text = entryText(typed);
  return r;
}

std::vector<SearchBox> searchBoxes() {
  return {{105, "up", SEARCH_UP},
          {106, "ignore case", SEARCH_IGNORE_CASE},
          {107, "marked block only", SEARCH_BLOCK},
          {108, "regular expression", SEARCH_REGEX},
          {109, "loop", SEARCH_LOOP}};
}

SearchDialog openSearchDialog(const EditorSnapshot& editor) {
  return {editor.searchString, editor.replaceString, editor.searchOptions & kSearchBits};
}

EditorRequest searchRequest(const SearchDialog& dialog, bool replace) {
  EditorRequest r;
  r.kind = replace ? RequestKind::REPLACE : RequestKind::FIND;
  r.search.searchString = entryText(dialog.searchText);
  r.search.replaceString = entryText(dialog.replacement);
  r.search.searchOptions = dialog.options & kSearchBits;
  return r;
}

int replaceDialogCentre(int cursorRow, int screenTop, int screenBottom, int frameBottom,
                        int frameTop) {
  // The weighted mean works whichever way the coordinates run. With frame bottom 400 and top 0, a
  // cursor in the upper half gives 1200 / 4 = 300, otherwise 400 / 4 = 100.
  bool upperHalf = cursorRow <= (screenBottom - screenTop) / 2;
  if (upperHalf) return (3 * frameBottom + frameTop) / 4;
  return (3 * frameTop + frameBottom) / 4;
}

int replaceAnswerKey(char key) {
  static const int answers[] = {REPLACE_YES, REPLACE_NO, REPLACE_QUIT, REPLACE_GO,
                                REPLACE_UNDO_LAST};
  return keyAnswer(key, "YNQGU", answers);
}

int confirmationKey(char key) {
  static const int answers[] = {1, 2};
  return keyAnswer(key, "YN", answers);
}

std::vector<std::string> commandHistoryList(const EditorSnapshot& editor) {
  std::vector<std::string> list;
  for (const std::string& line : editor.commandHistory)
    if (line.find_first_not_of(' ') != std::string::npos) list.push_back(line);
  return list;
}

EditorRequest commandLineRequest(const std::string& text) {
  return entryRequest(RequestKind::COMMAND_LINE, text);
}

OtherFilesDialog openOtherFiles(const EditorSnapshot& editor) {
  OtherFilesDialog d;
  for (const BufferEntry& b : editor.buffers) d.names.push_back(b.name);
  if (!d.names.empty()) d.entry = d.names.front();
  return d;
}

EditorRequest otherFilesRequest(const std::string& name) {
  return entryRequest(RequestKind::GO_TO_BUFFER, name);
}

std::optional<int> enterNumberValue(const std::string& text) {
  const char* start = text.c_str();
  while (*start == ' ') ++start;
  // strtoll would skip tabs and other white space by itself; this check allows leading spaces
  // only. A minus sign gets through here, and the range check then turns "-5" down.
  if (!std::isdigit(static_cast<unsigned char>(*start)) && *start != '-' && *start != '+')
    return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Read as long long, so that 2147483648 arrives intact and fails the range check before the cast
  // to int.
  long long value = std::strtoll(start, &end, 10);
  while (*end == ' ') ++end;
  if (errno == ERANGE || *end || end == start || value < kNumberMin || value > kNumberMax)
    return std::nullopt;
  return int(value);
}

EditorRequest multiplierRequest(int value) {
  EditorRequest r;
  r.kind = RequestKind::SET_MULTIPLIER;
  r.number = value;
  return r;
}

KeySequence goToLineRequestKeys(int line) { return withKeyMapOff(goToLineKeys(line)); }

std::string openOptions(bool readOnly, bool binary) {
  if (readOnly) return "-r";
  return binary ? "-b" : "";
}

}  // namespace kurvo
