// The configuration file "kurvo.cfg": reading it into the settings record,
// the macro slots and the library-function key sequences, checking the
// values, and writing the settings back when the program ends.
#pragma once

#include <string>
#include <vector>

#include "text/keys.h"
#include "text/linelist.h"
#include "text/settings.h"

namespace kurvo {

inline constexpr const char* kConfigFileName = "kurvo.cfg";

// The names of the built-in table's rows, in table order; each may carry a
// key sequence in the file.  At most this many are kept.
using BuiltinNames = std::vector<std::string>;
inline constexpr size_t kBuiltinSequenceLimit = 96;

// --- Macro slots and library-function key sequences ------------------------

// The codes of the macro slot of function key `index` (0..47); a slot the
// file does not set holds the single code of a blank.
KeyCodes macroSlot(int index);
void setMacroSlot(int index, KeyCodes codes);
// The key sequence of built-in row `row`; empty when the row has none.
KeyCodes builtinSequence(int row);

// TERM as read by loadSettings, or "unknown".
std::string terminalName();

// --- Reading and writing ---------------------------------------------------

// The directory whose "kurvo.cfg" the program reads: "" (the current
// directory) when it has one, else programDirectory().  The "cfg" command
// edits the file there, so that what it re-reads is what start-up reads.
std::string settingsFileDirectory();

// Reads TERM, then "kurvo.cfg" from the current directory or else from
// programDirectory, and applies it with readSettings.
void loadSettings(const BuiltinNames& builtins);

// Applies the lines from `first` on (or none: every default) to the
// settings, the macro slots and the key sequences, then validates.  The
// record is replaced whole, under the settings lock.
void readSettings(LineRecord* first, const BuiltinNames& builtins);

// The four corrections: a negative undo limit, margins out of order, an
// indentation beyond the right margin, a tab size outside 1..80.
void validateSettings(Settings& s);

// Writes the settings into "kurvo.cfg" of the current directory unless
// settingsUnchanged.  The file is replaced only once the new one is complete.
void writeSettings();

// The value the file gives `key`: the first line that begins with it, up to
// a " //" comment, leading blanks skipped.  False when no line begins with it.
bool findSettingValue(LineRecord* first, const char* key, std::string& value);

// Replaces the first line of `list` that begins with `key` by "key value",
// or appends that line before the end marker.  Non-zero when memory runs out.
int setKey(LineRecord* list, const char* key, const std::string& value);

}  // namespace kurvo
