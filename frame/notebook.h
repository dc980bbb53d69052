// The configuration notebook's model: its five pages in order, each
// control with the setting it shows, its kind and its range; loading the
// values from the settings, checking them, and storing them back; and the
// Font page's lists.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "text/settings.h"

namespace kurvo {

enum class FieldKind {
  CHECK_BOX,  // 1 or 0
  NUMBER,     // a spin button with a range
  COLOUR,     // a spin button over the colour names
  TEXT,
  FONT_SIZE,  // a text read as a decimal number, 0 when it holds none
};

// Where a field's value lives: a whole setting, or the low or high four
// bits of the command line's attribute.
enum class ColourPart { WHOLE, LOW_BITS, HIGH_BITS };

struct NotebookField {
  int control;
  const char* label;
  FieldKind kind;
  int16_t Settings::*number = nullptr;
  std::string Settings::*text = nullptr;
  int min = 0, max = 0;
  ColourPart part = ColourPart::WHOLE;
};

struct NotebookPage {
  const char* statusText;
  const char* tabText;
  int dialog;
  std::vector<NotebookField> fields;
};

// Kurvo Settings, Margins, Miscellaneous, Colours, Font.
std::span<const NotebookPage> notebookPages();

// A field's value as the control holds it.
struct FieldValue {
  int number = 0;
  std::string text;
  bool operator==(const FieldValue&) const = default;
};
// The values of every page's fields, page by page, field by field.
using NotebookValues = std::vector<std::vector<FieldValue>>;

NotebookValues loadNotebook(const Settings& settings);
// The first value outside its field's range, as "LABEL must be MIN to MAX";
// empty when all fit.
std::string checkNotebook(const NotebookValues& values);
// Stores every value into its setting: numbers as 16-bit values (so that an
// undo limit from 32768 on becomes negative), texts as they are.
void storeNotebook(const NotebookValues& values, Settings& settings);
// OK: the request that stores them on the editor's side and marks the
// settings changed.
EditorRequest notebookRequest(const NotebookValues& values);

// The Font page: the fonts found, by family name with their sizes.
struct FontEntry {
  std::string family;
  int size;
};
// Family names in list order, a name left out when it repeats the one before.
std::vector<std::string> fontFamilies(const std::vector<FontEntry>& fonts);
// The sizes of a family, as "%d", in list order.
std::vector<std::string> fontSizes(const std::vector<FontEntry>& fonts, const std::string& family);

}  // namespace kurvo
