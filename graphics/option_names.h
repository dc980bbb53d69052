// The option codes of set and get, and the fixed name tables: get turns
// values back into their keywords with them, and the plot window's keyword
// menus insert their words.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kurvo {

enum OptionCode : int32_t {
  OPT_AXESCLIP = 0,
  OPT_AXESTYPE = 1,
  OPT_CURSYMBOL = 2,
  OPT_FILLRULE = 3,
  OPT_FLATNESS = 4,
  OPT_FONT = 5,
  OPT_FONTASPECT = 6,
  OPT_FONTDIR = 7,
  OPT_FONTMULT = 8,
  OPT_FONTSPACE = 9,
  OPT_FONTWIDTH = 10,
  OPT_LABELMARG = 11,
  OPT_LINECAP = 12,
  OPT_LINECOLOUR = 13,
  OPT_LINEJOIN = 14,
  OPT_LINESTYLE = 15,
  OPT_LINEWIDTH = 16,
  OPT_MITERLIMIT = 17,
  OPT_PAGEROT = 18,
  OPT_PATTOFF = 19,
  OPT_PLOTTYPE = 20,
  OPT_SCALEALL = 21,
  OPT_SCRIPTSCALE = 22,
  OPT_SCRIPTSHIFT = 23,
  OPT_SYMMULT = 24,
  OPT_TICKLMARG = 25,
  OPT_TICKLENGTH = 26,
  OPT_XMULT = 27,
  OPT_XRANGE = 28,
  OPT_XSHIFT = 29,
  OPT_YMULT = 30,
  OPT_YRANGE = 31,
  OPT_YSHIFT = 32,
  OPTION_COUNT = 33,
};

// "axesclip", "axestype", ... by code.
extern const char* const kOptionNames[OPTION_COUNT];

// A keyword and the value it stands for.
struct Keyword {
  const char* word;
  int32_t value;
};
// The keywords of an option with keyword values, by value; empty for the
// others.
std::span<const Keyword> optionKeywords(int32_t option);
// The word that names `value` of `option`, or null.
const char* keywordOf(int32_t option, int32_t value);

// The lists of the keyword menus, each a text whose first word is the
// option or built-in and whose further words are its values.
extern const char* const kValueLists[12];
extern const char* const kKeywordList[68];
extern const char* const kBuiltinArgumentLists[6];
extern const char* const kCKeywords[16];
extern const char* const kRelativeBuiltins[3];

}  // namespace kurvo
