// The settings record, its key table and the lock that guards it.
#include "text/settings.h"

#include <array>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "text/decimal.h"
#include "text/files.h"

namespace kurvo {

namespace {

// Builds a row for a numeric key. The text pointer stays null, so only the number pointer may be
// followed.
constexpr SettingKey number(const char* key, int16_t Settings::*field, const char* value,
                            bool read = true) {
  return {key, SettingType::NUMBER, field, nullptr, value, read};
}

constexpr SettingKey text(const char* key, std::string Settings::*field, const char* value,
                          bool read = true) {
  return {key, SettingType::TEXT, nullptr, field, value, read};
}

constexpr SettingKey attribute(const char* key, SettingType part, const char* value) {
  return {key, part, &Settings::commandAttribute, nullptr, value, true};
}

// Defaults are written as text and go through applySettingValue like other values. The two command
// colour rows share commandAttribute, each filling its own half. The table must stand above the
// definition of settings, whose initialiser walks it.
const std::array kKeys = {
    number("tab_size", &Settings::tab_size, "8"),
    number("tab_compress", &Settings::tab_compress, "1"),
    number("undo_limit", &Settings::undo_limit, "30000"),
    number("right_margin", &Settings::right_margin, "75"),
    number("left_margin", &Settings::left_margin, "0"),
    number("indent", &Settings::indent, "8"),
    number("key_map", &Settings::key_map, "0"),
    number("exclusive_map", &Settings::exclusive_map, "0"),
    number("ordinary_colour", &Settings::ordinary_colour, "7"),
    number("changed_colour", &Settings::changed_colour, "3"),
    number("background_colour", &Settings::background_colour, "0"),
    attribute("command_colour", SettingType::ATTRIBUTE_FOREGROUND, "4"),
    attribute("command_back_colour", SettingType::ATTRIBUTE_BACKGROUND, "7"),
    number("auto_indent", &Settings::auto_indent, "1"),
    number("auto_wrap", &Settings::auto_wrap, "0"),
    number("right_justify", &Settings::right_justify, "1"),
    number("copy_indent", &Settings::copy_indent, "0"),
    number("error_beep", &Settings::error_beep, "1"),
    number("overwrite_warn", &Settings::overwrite_warn, "0"),
    number("inc_update", &Settings::inc_update, "0"),
    number("dos_print", &Settings::dos_print, "0"),
    number("pan_sense", &Settings::pan_sense, "0"),
    number("always_load", &Settings::always_load, "1"),
    number("font_size", &Settings::font_size, "10"),
    number("edit_x_pos", &Settings::edit_x_pos, "0"),
    number("edit_y_pos", &Settings::edit_y_pos, "0"),
    number("edit_width", &Settings::edit_width, "450"),
    number("edit_height", &Settings::edit_height, "600"),
    number("plot_x_pos", &Settings::plot_x_pos, "0"),
    number("plot_y_pos", &Settings::plot_y_pos, "0"),
    number("plot_width", &Settings::plot_width, "450"),
    number("plot_height", &Settings::plot_height, "600"),
    text("include_path", &Settings::include_path, nullptr),
    text("font_name", &Settings::font_name, " "),
    text("printer_name", &Settings::printer_name, "", false),
    text("printer_path", &Settings::printer_path, "", false),
    text("index_names", &Settings::index_names, "", false),
};

// A static inside the function is made on the first call, so code running during another file's
// static initialisation can already take the lock.
std::mutex& settingsLock() {
  static std::mutex lock;
  return lock;
}

struct Listeners {
  std::mutex lock;
  int nextId = 1;
  std::vector<std::pair<int, SettingsChanged>> entries;
};

Listeners& listeners() {
  static Listeners all;
  return all;
}

// Replaces one half of the byte and keeps the other, so the two parts may be stored in either
// order. From 0, foreground 4 gives 4, then background 7 gives 7 * 16 + 4 = 116 (0x74). A colour
// outside 0 to 15 keeps only its low 4 bits: background 17 is stored as 1.
void storeAttributePart(int16_t& attribute, SettingType part, int16_t colour) {
  if (part == SettingType::ATTRIBUTE_FOREGROUND)
    attribute = static_cast<int16_t>((attribute & 0xF0) | (colour & 15));
  else
    attribute = static_cast<int16_t>((colour * 16 + (attribute & 15)) & 255);
}

}  // namespace

Settings settings = defaultSettings();
std::atomic<bool> settingsUnchanged{true};

std::span<const SettingKey> settingKeys() { return kKeys; }

// The comparison is exact, including case. The result points into the constant table, so it stays
// valid and must not be freed.
const SettingKey* findSettingKey(const char* key) {
  for (const SettingKey& k : kKeys)
    if (std::strcmp(k.key, key) == 0) return &k;
  return nullptr;
}

bool parseSettingNumber(const char* value, int16_t& number) {
  int64_t scanned;
  if (!scanDecimal(value, INT16_MIN, INT16_MAX, scanned)) return false;
  number = static_cast<int16_t>(scanned);
  return true;
}

// The type decides which member pointer is followed; the other is null, so TEXT is sorted out
// first. No lock is taken here: a caller passing the global record must hold it, as updateSettings
// does around its callback.
bool applySettingValue(Settings& target, const SettingKey& key, const char* value) {
  if (key.type == SettingType::TEXT) {
    target.*key.text = value;
    return true;
  }
  int16_t parsed;
  if (!parseSettingNumber(value, parsed)) return false;
  if (key.type == SettingType::NUMBER)
    target.*key.number = parsed;
  else
    storeAttributePart(target.*key.number, key.type, parsed);
  return true;
}

std::string settingDefault(const SettingKey& key) {
  return key.defaultValue ? key.defaultValue : programDirectory();
}

Settings defaultSettings() {
  Settings fresh;
  // The temporary string from settingDefault lives until the whole call has ended, so its c_str()
  // is valid while the value is stored.
  for (const SettingKey& key : kKeys)
    if (key.read) applySettingValue(fresh, key, settingDefault(key).c_str());
  return fresh;
}

Settings settingsSnapshot() {
  std::lock_guard hold(settingsLock());
  return settings;
}

int16_t settingValue(int16_t Settings::*field) {
  std::lock_guard hold(settingsLock());
  return settings.*field;
}

// The copy is made before the lock is released; a reference would let a writer change the string
// while the caller reads it.
std::string settingValue(std::string Settings::*field) {
  std::lock_guard hold(settingsLock());
  return settings.*field;
}

// The callback runs with the settings lock held, and that mutex is not recursive, so it must not
// call settingValue, settingsSnapshot or updateSettings; it works on the record it is given. If it
// throws, the lock is released, what it already changed stays, and no listener is told. Listeners
// are told even when the record ends up equal to what it was.
void updateSettings(const std::function<void(Settings&)>& change) {
  {
    std::lock_guard hold(settingsLock());
    change(settings);
  }
  // The listeners are copied so that they run without the list's lock. One of them may then add or
  // remove listeners, or update the settings, without blocking on its own thread.
  std::vector<SettingsChanged> toTell;
  {
    Listeners& all = listeners();
    std::lock_guard hold(all.lock);
    for (const auto& entry : all.entries) toTell.push_back(entry.second);
  }
  // Taken after the change, so that of two updates racing, the listeners'
  // last call sees the later record.
  Settings now = settingsSnapshot();
  for (const auto& listener : toTell) listener(now);
}

// The listener is not called now, only by later updates. Ids count up from 1 and are not handed
// out again after a removal, so an old id cannot remove a newer listener.
int addSettingsListener(SettingsChanged listener) {
  Listeners& all = listeners();
  std::lock_guard hold(all.lock);
  int id = all.nextId++;
  all.entries.emplace_back(id, std::move(listener));
  return id;
}

// An id that is not in the list changes nothing.
void removeSettingsListener(int id) {
  Listeners& all = listeners();
  std::lock_guard hold(all.lock);
  std::erase_if(all.entries, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace kurvo
