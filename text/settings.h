// The settings: one global record of every user setting, the table of their
// configuration keys, and the flag that says whether anything worth saving
// has changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kurvo {

struct Settings {
  int16_t tab_size = 0;
  int16_t tab_compress = 0;
  int16_t undo_limit = 0;
  int16_t right_margin = 0;
  int16_t left_margin = 0;
  int16_t indent = 0;
  int16_t key_map = 0;
  int16_t exclusive_map = 0;
  int16_t ordinary_colour = 0;
  int16_t changed_colour = 0;
  int16_t background_colour = 0;
  int16_t commandAttribute = 0;  // low 4 bits foreground, high 4 bits background
  int16_t auto_indent = 0;
  int16_t auto_wrap = 0;
  int16_t right_justify = 0;
  int16_t copy_indent = 0;
  int16_t error_beep = 0;
  int16_t overwrite_warn = 0;
  int16_t inc_update = 0;
  int16_t dos_print = 0;
  int16_t pan_sense = 0;
  int16_t always_load = 0;
  int16_t font_size = 0;
  int16_t edit_x_pos = 0;
  int16_t edit_y_pos = 0;
  int16_t edit_width = 0;
  int16_t edit_height = 0;
  int16_t plot_x_pos = 0;
  int16_t plot_y_pos = 0;
  int16_t plot_width = 0;
  int16_t plot_height = 0;
  std::string include_path;
  std::string font_name;
  std::string printer_name;
  std::string printer_path;
  std::string index_names;

  bool operator==(const Settings&) const = default;
};

// How a key's value is stored.
enum class SettingType : uint8_t {
  NUMBER,                // a 16-bit signed decimal number
  ATTRIBUTE_FOREGROUND,  // a colour number in the low 4 bits of an attribute
  ATTRIBUTE_BACKGROUND,  // a colour number in the high 4 bits of an attribute
  TEXT,                  // the value whole
};

// One configuration key, in the order of the record's fields.
struct SettingKey {
  const char* key;
  SettingType type;
  int16_t Settings::*number;    // for every type but TEXT
  std::string Settings::*text;  // for TEXT
  const char* defaultValue;     // as the file would hold it; null: the program's directory
  bool read;                    // false: written at exit, never read from the file
};

std::span<const SettingKey> settingKeys();
const SettingKey* findSettingKey(const char* key);

// Reads a number from the start of `value` the way the configuration file's
// numbers are read: blanks skipped, optional sign, decimal digits, stopping
// at the first character that cannot continue it; clamped to 16 bits.
// False (and `number` untouched) when the value does not start with a number.
bool parseSettingNumber(const char* value, int16_t& number);

// Stores `value` into the key's field of `settings`; a number that does not
// parse leaves the field as it was (false).
bool applySettingValue(Settings& settings, const SettingKey& key, const char* value);

// The text a key stands for when the file lacks it.
std::string settingDefault(const SettingKey& key);

// A record with every key that is read at its default, the others zero or empty.
Settings defaultSettings();

// The global record.  Writers change it only through updateSettings; other
// threads read it through settingValue or settingsSnapshot.  Direct reads are
// for the thread that sets the program up, before any other thread runs.
extern Settings settings;

// Set when the program starts; cleared by every change that should be saved.
extern std::atomic<bool> settingsUnchanged;

// Reads under the settings lock, from any thread.
Settings settingsSnapshot();
int16_t settingValue(int16_t Settings::*field);
std::string settingValue(std::string Settings::*field);

// Read-modify-write of the global record under the settings lock, from any
// thread; then every settingsChanged listener is told, with no lock held.
void updateSettings(const std::function<void(Settings&)>& change);

// Listeners of settingsChanged receive a copy of the changed record.  An
// update already under way when a listener is removed may still call it once.
using SettingsChanged = std::function<void(const Settings&)>;
int addSettingsListener(SettingsChanged listener);
void removeSettingsListener(int id);

}  // namespace kurvo
