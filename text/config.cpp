// Reading, checking and writing "kurvo.cfg".
#include "text/config.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "text/decimal.h"
#include "text/files.h"

namespace kurvo {

namespace {

// Turns the lines of the configuration file into settings, macro slots and key sequences, and puts
// settings and slots back into such lines for saving. loadSettings finds the file and readSettings
// parses it, replacing the slots and sequences under the tables' lock and the settings through
// updateSettings. writeSettings goes the other way, through setAllKeys and setKey to
// writeReplacing. A key the file lacks takes its default, so reading works with no file at all.
// Accessors return copies made under the lock, so no caller holds a reference into the shared
// tables.
struct NamedSequence {
  std::string name;
  KeyCodes codes;
};

// The macro slots and the key sequences: read by the editor thread and the
// plot window, written by the configuration reader and macro teaching.
struct KeyTables {
  // Gives macroSlot an answer before any configuration has been read.
  KeyTables() { slots.fill(KeyCodes{KEY_BLANK}); }
  std::mutex lock;
  std::array<KeyCodes, kFunctionKeyCount> slots;
  std::vector<NamedSequence> sequences;  // by built-in row
  std::string terminal = "unknown";
};

// Built on first use, whatever the order of static initialisation. The lock is not taken here:
// each caller must hold it while touching the fields.
KeyTables& tables() {
  static KeyTables t;
  return t;
}

// The notation of function key `index`: "$" and one of "1" .. "`".
std::string slotKey(int index) { return std::string{'$', static_cast<char>('1' + index)}; }

// The order in which writeSettings rewrites the numbers.
constexpr const char* kWrittenNumbers[] = {
    "undo_limit",     "key_map",           "exclusive_map",  "tab_size",
    "right_margin",   "left_margin",       "indent",         "ordinary_colour",
    "changed_colour", "background_colour", "command_colour", "command_back_colour",
    "tab_compress",   "auto_indent",       "auto_wrap",      "copy_indent",
    "error_beep",     "overwrite_warn",    "right_justify",  "edit_x_pos",
    "edit_y_pos",     "edit_width",        "edit_height",    "inc_update",
    "dos_print",      "pan_sense",         "always_load",    "plot_x_pos",
    "plot_y_pos",     "plot_width",        "plot_height",
};

// stat follows links, so a link to a regular file counts, while a directory of that name does not.
bool fileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The value a key takes: from the file, else its default.
std::string valueOrDefault(LineRecord* first, const char* key, const std::string& fallback) {
  std::string value;
  // A key present with nothing after it gives an empty string, not the fallback.
  return findSettingValue(first, key, value) ? value : fallback;
}

void readMacroSlots(LineRecord* first, std::array<KeyCodes, kFunctionKeyCount>& slots) {
  for (int i = 0; i < kFunctionKeyCount; ++i)
    slots[i] = textToKeys(valueOrDefault(first, slotKey(i).c_str(), "_ "));
}

// A sequence's position is its built-in row, which builtinSequence relies on. Reading therefore
// stops at an empty name; skipping it would shift every later row.
std::vector<NamedSequence> readSequences(LineRecord* first, const BuiltinNames& builtins) {
  std::vector<NamedSequence> sequences;
  for (const std::string& name : builtins) {
    if (name.empty() || sequences.size() == kBuiltinSequenceLimit) break;
    sequences.push_back({name, textToKeys(valueOrDefault(first, name.c_str(), "_ "))});
  }
  return sequences;
}

void readRecord(LineRecord* first, Settings& s) {
  for (const SettingKey& key : settingKeys()) {
    // Fields that are not read keep the value already in `s`.
    if (!key.read) continue;
    applySettingValue(s, key, valueOrDefault(first, key.key, settingDefault(key)).c_str());
  }
  // Runs after the loop because the margin checks compare several fields, which may stand in the
  // file in any order.
  validateSettings(s);
}

std::string numberText(int64_t value) {
  char text[24];
  formatDecimal(value, text);
  return text;
}

// The text a key's field is written as.
std::string writtenValue(const Settings& s, const SettingKey& key) {
  switch (key.type) {
    case SettingType::TEXT:
      return s.*key.text;
    case SettingType::ATTRIBUTE_FOREGROUND:
      // One attribute holds both colours: 0x1E is written as foreground 14 here and as background
      // 1 below.
      return numberText(s.*key.number & 15);
    case SettingType::ATTRIBUTE_BACKGROUND:
      return numberText((s.*key.number & 0xFF) >> 4);
    case SettingType::NUMBER:
      return numberText(s.*key.number);
  }
  return "";
}

// Rewrites every setting and macro slot in the list; non-zero when memory
// runs out.
int setAllKeys(LineRecord* list, const Settings& s) {
  auto set = [&](const char* key) {
    // The lookup result is dereferenced at once, so each name passed in must be in the settings
    // table.
    return setKey(list, key, writtenValue(s, *findSettingKey(key)));
  };
  // A skipped key counts as success, and a line the file already has for it stays as it is.
  auto setText = [&](const char* key, bool when) { return when ? set(key) : 0; };
  for (const char* key : kWrittenNumbers)
    if (set(key)) return 1;
  if (setText("printer_name", !s.printer_name.empty())) return 1;
  if (setText("printer_path", !s.printer_path.empty())) return 1;
  if (setText("include_path", !s.include_path.empty() && s.include_path != programDirectory()))
    return 1;
  if (setText("font_name", !s.font_name.empty())) return 1;
  if (set("font_size")) return 1;
  if (setText("index_names", !s.index_names.empty())) return 1;
  for (int i = 0; i < kFunctionKeyCount; ++i) {
    // macroSlot takes and releases the lock for each slot, so it is not held while the list is
    // edited.
    std::string notation = keysToText(macroSlot(i));
    if (!notation.empty() && setKey(list, slotKey(i).c_str(), notation)) return 1;
  }
  return 0;
}

}  // namespace

KeyCodes macroSlot(int index) {
  if (index < 0 || index >= kFunctionKeyCount) return {};
  KeyTables& t = tables();
  std::lock_guard hold(t.lock);
  return t.slots[index];
}

void setMacroSlot(int index, KeyCodes codes) {
  if (index < 0 || index >= kFunctionKeyCount) return;
  KeyTables& t = tables();
  std::lock_guard hold(t.lock);
  t.slots[index] = std::move(codes);
}

KeyCodes builtinSequence(int row) {
  KeyTables& t = tables();
  std::lock_guard hold(t.lock);
  // Checked under the lock, unlike the fixed slot count, because readSettings can replace the
  // vector with one of another size.
  if (row < 0 || static_cast<size_t>(row) >= t.sequences.size()) return {};
  return t.sequences[row].codes;
}

std::string terminalName() {
  KeyTables& t = tables();
  std::lock_guard hold(t.lock);
  return t.terminal;
}

std::string settingsFileDirectory() {
  return fileExists(kConfigFileName) ? "" : programDirectory();
}

void loadSettings(const BuiltinNames& builtins) {
  {
    const char* term = std::getenv("TERM");
    KeyTables& t = tables();
    // The enclosing block releases the lock before readSettings takes it again; std::mutex is not
    // recursive, so holding it would deadlock.
    std::lock_guard hold(t.lock);
    t.terminal = term ? term : "unknown";
  }
  std::string path = settingsFileDirectory() + kConfigFileName;
  LineRecord* lines = nullptr;
  if (FILE* stream = std::fopen(path.c_str(), "re")) {
    Message message;
    lines = readLines(message, stream, 0);
    std::fclose(stream);
  }
  readSettings(lines, builtins);
  freeLines(lines);
}

void readSettings(LineRecord* first, const BuiltinNames& builtins) {
  // Parsing fills locals first, so the lock covers just the two moves and no reader meets a
  // half-read table.
  std::array<KeyCodes, kFunctionKeyCount> slots;
  std::vector<NamedSequence> sequences;
  try {
    readMacroSlots(first, slots);
    sequences = readSequences(first, builtins);
  } catch (const std::bad_alloc&) {
    // Reading stops here; the checks still run.
  }
  {
    KeyTables& t = tables();
    std::lock_guard hold(t.lock);
    t.slots = std::move(slots);
    t.sequences = std::move(sequences);
  }
  updateSettings([first](Settings& s) {
    // Work goes on in a copy, so an exception while reading leaves the current record unchanged.
    Settings next = s;
    readRecord(first, next);
    s = std::move(next);
  });
}

void validateSettings(Settings& s) {
  if (s.undo_limit < 0) s.undo_limit = 0;
  // A negative right margin would wrap every typed character and leave
  // reflow no room: it gets its default, before the margins are compared.
  if (s.right_margin < 0) s.right_margin = defaultSettings().right_margin;
  // Order matters: with right 70, left 75 and indent 5, left becomes 0 first, and the indent then
  // fits and is kept. With 10, 8 and 5 the left margin stays, but 10 < 13 clears the indent.
  if (s.right_margin < s.left_margin) s.left_margin = 0;
  if (s.right_margin < s.left_margin + s.indent) s.indent = 0;
  if (s.tab_size > 80 || s.tab_size < 1) s.tab_size = 8;
}

void writeSettings() {
  if (settingsUnchanged) return;
  Message message;
  LineRecord* list = nullptr;
  if (FILE* stream = std::fopen(kConfigFileName, "re")) {
    // The old lines are the base of the new file, so lines that no written key matches, such as
    // key sequences, survive the save.
    list = readLines(message, stream, 0);
    std::fclose(stream);
  } else {
    list = readLines(message, nullptr, 0);
  }
  if (!list) return;
  // When memory runs out part way, the half-updated list is dropped and the file is not touched.
  if (setAllKeys(list, settingsSnapshot()) == 0) {
    uint8_t flags = 0;
    writeReplacing(kConfigFileName, list, flags, message);
  }
  freeLines(list);
}

bool findSettingValue(LineRecord* first, const char* key, std::string& value) {
  size_t keyLength = std::strlen(key);
  for (LineRecord* line = first; line; line = line->next) {
    if (std::strncmp(line->text, key, keyLength) != 0) continue;
    // Keys hold no blanks, so a comment starts after the key.
    const char* start = line->text + keyLength;
    // For "tab_size  4 // wide" the search starts after the key, the end falls right after the 4,
    // and skipping blanks leaves "4".
    const char* comment = std::strstr(start, " //");
    const char* end = comment ? comment : start + std::strlen(start);
    while (start < end && *start == ' ') ++start;
    value.assign(start, static_cast<size_t>(end - start));
    return true;
  }
  return false;
}

int setKey(LineRecord* list, const char* key, const std::string& value) {
  std::string text = std::string(key) + " " + value;
  size_t keyLength = std::strlen(key);
  LineRecord* lastText = list;
  for (LineRecord* line = list; line; line = line->next) {
    // Stops at the last line that has a successor, which is the one before the end marker, so an
    // appended key lands ahead of the marker.
    if (line->next) lastText = line;
    if (std::strncmp(line->text, key, keyLength) != 0) continue;
    // Allocated before the old text is freed, so a failure leaves the line intact.
    char* replaced = allocText(text.c_str(), text.size());
    if (!replaced) return 1;
    freeText(line->text);
    line->text = replaced;
    return 0;
  }
  Message message;
  LineRecord* cursor = lastText;
  LineRecord* head = list;
  return insertLine(cursor, head, text.c_str(), message, true);
}

}  // namespace kurvo
