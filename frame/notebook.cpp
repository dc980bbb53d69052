/*
 * Drives the configuration notebook from one table of pages, whose fields point at members of
 * Settings. loadNotebook copies the settings into values, checkNotebook tests their ranges, and
 * notebookRequest wraps storeNotebook for the editor to run. Values are matched to fields by
 * position alone, so they must keep the order of the table. Storing does not repeat the range
 * check, so checkNotebook has to come first. The font functions work separately, on a list passed
 * in.
 */
#include "frame/notebook.h"

#include <cstdlib>

#include "frame/editor_colours.h"

namespace kurvo {

namespace {

using K = FieldKind;
using S = Settings;

NotebookField check(int control, const char* label, int16_t S::*setting) {
  return {control, label, K::CHECK_BOX, setting, nullptr, 0, 1};
}
NotebookField number(int control, const char* label, int16_t S::*setting, int min, int max) {
  return {control, label, K::NUMBER, setting, nullptr, min, max};
}
NotebookField colour(int control, const char* label, int16_t S::*setting,
                     ColourPart part = ColourPart::WHOLE) {
  // The highest value is 7, the last row of the colour table, for a part of an attribute as well
  // as for a whole setting.
  return {control, label, K::COLOUR, setting, nullptr, 0, kEditorColourCount - 1, part};
}
NotebookField text(int control, const char* label, std::string S::*setting) {
  // The number pointer stays null, so code handling a TEXT field must not follow it.
  return {control, label, K::TEXT, nullptr, setting};
}

// Built on the first call and kept, so spans and references to it stay valid. Control numbers
// start again at 101 on each page and identify a control only together with its page.
const std::vector<NotebookPage>& pages() {
  static const std::vector<NotebookPage> all = {
      {"Kurvo Settings",
       "Kurvo",
       14,
       {check(101, "Always Load", &S::always_load), check(102, "Incremental Draw", &S::inc_update),
        text(105, "Include Path", &S::include_path)}},
      {"Margins",
       "Marg",
       10,
       {number(101, "Left Margin", &S::left_margin, 0, 8096),
        number(102, "Right Margin", &S::right_margin, 16, 8096),
        number(103, "Indent", &S::indent, 0, 8096), number(104, "Tab Size", &S::tab_size, 0, 256),
        check(105, "Right Justify", &S::right_justify), check(106, "Auto Wrap", &S::auto_wrap),
        check(107, "Auto Indent", &S::auto_indent), check(108, "Copy Indent", &S::copy_indent)}},
      {"Miscellaneous",
       "Misc",
       8,
       {number(101, "Undo Limit", &S::undo_limit, 0, 32781),
        check(105, "Error Beep", &S::error_beep), check(106, "Tab Compress", &S::tab_compress),
        check(107, "Key Map", &S::key_map), check(108, "Exclusive Map", &S::exclusive_map),
        check(109, "Overwrite Warn", &S::overwrite_warn)}},
      {"Colours",
       "Colour",
       11,
       {colour(101, "Ordinary", &S::ordinary_colour),
        colour(103, "Background", &S::background_colour),
        colour(105, "Changed", &S::changed_colour),
        colour(107, "Command Line", &S::commandAttribute, ColourPart::LOW_BITS),
        colour(109, "Cmd Line Background", &S::commandAttribute, ColourPart::HIGH_BITS)}},
      {"Font",
       "Font",
       12,
       {text(101, "Monospaced Font", &S::font_name),
        {102, "Size", K::FONT_SIZE, &S::font_size, nullptr, 0, 0}}},
  };
  return all;
}

int shiftOf(ColourPart part) { return part == ColourPart::HIGH_BITS ? 4 : 0; }

FieldValue loadField(const NotebookField& f, const Settings& s) {
  switch (f.kind) {
    case K::TEXT:
      return {0, s.*f.text};
    case K::FONT_SIZE:
      return {0, std::to_string(s.*f.number)};
    case K::COLOUR:
      // An attribute of 0x17 loads as 7 in the low part and 1 in the high part.
      if (f.part != ColourPart::WHOLE) return {(s.*f.number >> shiftOf(f.part)) & 0x0F, {}};
      return {s.*f.number, {}};
    default:
      return {s.*f.number, {}};
  }
}

void storeField(const NotebookField& f, const FieldValue& v, Settings& s) {
  switch (f.kind) {
    case K::TEXT:
      s.*f.text = v.text;
      break;
    case K::FONT_SIZE:
      // atoi reads leading digits and stops at the first other character, so "12pt" stores 12.
      s.*f.number = int16_t(std::atoi(v.text.c_str()));
      break;
    case K::CHECK_BOX:
      s.*f.number = v.number ? 1 : 0;
      break;
    case K::COLOUR:
      if (f.part != ColourPart::WHOLE) {
        int shift = shiftOf(f.part);
        // Two fields share commandAttribute, so each replaces only its own four bits: storing 4 in
        // the high part of 0x17 gives 0x47.
        s.*f.number = int16_t((s.*f.number & ~(0x0F << shift)) | ((v.number & 0x0F) << shift));
        break;
      }
      [[fallthrough]];
    case K::NUMBER:
      s.*f.number = int16_t(v.number);
      break;
  }
}

// Check boxes are left out although they carry 0 and 1, since storeField reduces any number to one
// of these.
bool hasRange(const NotebookField& f) { return f.kind == K::NUMBER || f.kind == K::COLOUR; }

}  // namespace

std::span<const NotebookPage> notebookPages() { return pages(); }

NotebookValues loadNotebook(const Settings& settings) {
  NotebookValues values;
  for (const NotebookPage& page : pages()) {
    values.emplace_back();
    for (const NotebookField& f : page.fields) values.back().push_back(loadField(f, settings));
  }
  return values;
}

std::string checkNotebook(const NotebookValues& values) {
  // Both sizes bound the loops, here and in storeNotebook: surplus values are ignored, and fields
  // without a value are neither checked nor stored.
  for (size_t p = 0; p < pages().size() && p < values.size(); ++p) {
    const std::vector<NotebookField>& fields = pages()[p].fields;
    for (size_t i = 0; i < fields.size() && i < values[p].size(); ++i) {
      const NotebookField& f = fields[i];
      int v = values[p][i].number;
      if (hasRange(f) && (v < f.min || v > f.max))
        return std::string(f.label) + " must be " + std::to_string(f.min) + " to " +
               std::to_string(f.max);
    }
  }
  return {};
}

void storeNotebook(const NotebookValues& values, Settings& settings) {
  for (size_t p = 0; p < pages().size() && p < values.size(); ++p) {
    const std::vector<NotebookField>& fields = pages()[p].fields;
    for (size_t i = 0; i < fields.size() && i < values[p].size(); ++i)
      storeField(fields[i], values[p][i], settings);
  }
}

EditorRequest notebookRequest(const NotebookValues& values) {
  EditorRequest r;
  r.kind = RequestKind::APPLY_SETTINGS;
  // Captures a copy of the values, so the request does not depend on the caller's object. No
  // setting changes until the function is called.
  r.change = [values](Settings& s) { storeNotebook(values, s); };
  return r;
}

std::vector<std::string> fontFamilies(const std::vector<FontEntry>& fonts) {
  std::vector<std::string> names;
  // Compares only with the last name, so the list should be grouped by family: A, A, B, A gives A,
  // B, A.
  for (const FontEntry& f : fonts)
    if (names.empty() || names.back() != f.family) names.push_back(f.family);
  return names;
}

std::vector<std::string> fontSizes(const std::vector<FontEntry>& fonts, const std::string& family) {
  std::vector<std::string> sizes;
  // Searches the whole list, so a family's sizes are found even when its entries are scattered;
  // repeated sizes stay.
  for (const FontEntry& f : fonts)
    if (f.family == family) sizes.push_back(std::to_string(f.size));
  return sizes;
}

}  // namespace kurvo
