/*
 * Constant tables tie option codes and stored values to words, and two lookups read them. A code
 * selects one keyword table, which is scanned for the value; the outcome is a word, or null when
 * the option has no such table or the value no word. The menu texts further down are written out
 * separately, not built from those tables, so a new keyword has to be entered in both. Nothing
 * here changes at run time, so the calls need no order.
 */
#include "graphics/option_names.h"

#include <cstring>

namespace kurvo {

// Indexed by OptionCode, so the order must follow the enum: entry 12 is linecap, as OPT_LINECAP is
// 12. A name left out would shift the later ones and leave a null at the end, without a compile
// error.
const char* const kOptionNames[OPTION_COUNT] = {
    "axesclip", "axestype",    "cursymbol",   "fillrule",   "flatness",  "font",       "fontaspect",
    "fontdir",  "fontmult",    "fontspace",   "fontwidth",  "labelmarg", "linecap",    "linecolour",
    "linejoin", "linestyle",   "linewidth",   "miterlimit", "pagerot",   "pattoff",    "plottype",
    "scaleall", "scriptscale", "scriptshift", "symmult",    "ticklmarg", "ticklength", "xmult",
    "xrange",   "xshift",      "ymult",       "yrange",     "yshift",
};

namespace {

constexpr Keyword kOnOff[] = {{"off", 0}, {"on", 1}};
// One hex digit per axis, the low one for x and the high one for y: 1 is linear, 2 log, 4 inv. So
// invxlogy is 0x24.
constexpr Keyword kAxesTypes[] = {{"linear", 0x11}, {"logx", 0x12},     {"logy", 0x21},
                                  {"loglog", 0x22}, {"invx", 0x14},     {"invy", 0x41},
                                  {"invinv", 0x44}, {"invxlogy", 0x24}, {"logxinvy", 0x42}};
constexpr Keyword kSymbols[] = {{"ocircle", 0},  {"osquare", 1}, {"otriangle", 2}, {"odiamond", 3},
                                {"ostar", 4},    {"oarrow", 5},  {"plus", 6},      {"cross", 7},
                                {"mult", 8},     {"circle", 9},  {"square", 10},   {"triangle", 11},
                                {"diamond", 12}, {"star", 13},   {"arrow", 14}};
constexpr Keyword kFillRules[] = {{"nonzwind", 0}, {"evenodd", 1}};
constexpr Keyword kFonts[] = {{"simplex", 0}, {"complex", 1}};
constexpr Keyword kCaps[] = {{"buttcap", 0}, {"roundcap", 1}, {"projcap", 2}};
constexpr Keyword kColours[] = {{"invis", -1},  {"black", 0}, {"blue", 1},
                                {"green", 2},   {"cyan", 3},  {"red", 4},
                                {"magenta", 5}, {"brown", 6}, {"white", 7}};
// The values start at 3, and formOf in options.cpp accepts the same span, 3 to 5; a value added
// here needs that range widened too.
constexpr Keyword kJoins[] = {{"miterjoin", 3}, {"roundjoin", 4}, {"beveljoin", 5}};
constexpr Keyword kPlotTypes[] = {{"lines", 0}, {"symbols", 1}, {"sym_lines", 2}};

}  // namespace

// The spans view the static arrays above, so they stay valid for the whole run. linestyle falls to
// the default although the menus offer words for it: its value is a dash slot.
std::span<const Keyword> optionKeywords(int32_t option) {
  switch (option) {
    case OPT_AXESCLIP:
    case OPT_PAGEROT:
    case OPT_SCALEALL:
      return kOnOff;
    case OPT_AXESTYPE:
      return kAxesTypes;
    case OPT_CURSYMBOL:
      return kSymbols;
    case OPT_FILLRULE:
      return kFillRules;
    case OPT_FONT:
      return kFonts;
    case OPT_LINECAP:
      return kCaps;
    case OPT_LINECOLOUR:
      return kColours;
    case OPT_LINEJOIN:
      return kJoins;
    case OPT_PLOTTYPE:
      return kPlotTypes;
    default:
      return {};
  }
}

const char* keywordOf(int32_t option, int32_t value) {
  for (const Keyword& k : optionKeywords(option))
    if (k.value == value) return k.word;
  return nullptr;
}

// The order of the words says nothing of their values: linecap lists projcap before roundcap,
// whose values are 2 and 1.
const char* const kValueLists[12] = {
    "axesclip on off",
    "axestype linear logx logy loglog invx invy invinv invxlogy logxinvy",
    "cursymbol ocircle osquare otriangle odiamond ostar oarrow plus cross mult circle square "
    "triangle diamond star arrow",
    "fillrule nonzwind evenodd",
    "font simplex complex",
    "linecap buttcap projcap roundcap",
    "linecolour black blue green cyan red magenta brown white invis",
    "linejoin miterjoin beveljoin roundjoin",
    "linestyle solid dashed dotted dotdash",
    "pagerot on off",
    "plottype lines symbols sym_lines",
    "scaleall on off",
};

// Nearly alphabetical, but not in byte order: symbols stands before sym_lines, although an
// underscore sorts before b, so a binary search with strcmp could miss words.
const char* const kKeywordList[68] = {
    "arrow",     "beveljoin",  "black",     "blue",    "brown",     "buttcap",   "center",
    "circle",    "complex",    "cross",     "cyan",    "dashed",    "diamond",   "dotdash",
    "dotted",    "evenodd",    "green",     "invinv",  "invis",     "invx",      "invy",
    "invxlogy",  "left",       "linear",    "lines",   "linestyle", "linewidth", "loglog",
    "logx",      "logxinvy",   "logy",      "lower",   "magenta",   "miterjoin", "mult",
    "nonzwind",  "normaltext", "oarrow",    "ocircle", "odiamond",  "off",       "on",
    "osquare",   "ostar",      "otriangle", "plus",    "projcap",   "red",       "right",
    "roundcap",  "roundjoin",  "simplex",   "solid",   "square",    "star",      "symbols",
    "sym_lines", "symmult",    "triangle",  "upper",   "white",     "xaxes",     "xyaxes",
    "xcenter",   "xvals",      "yaxes",     "ycenter", "yvals",
};

const char* const kBuiltinArgumentLists[6] = {
    "tickmarks top bottom left right xaxes yaxes",
    "ticklabel top bottom left right",
    "label top bottom left right",
    "ascale xaxes yaxes xyaxes",
    "errorbars xvals yvals",
    "cmatch on off",
};

const char* const kCKeywords[16] = {
    "break", "case", "char", "continue", "default", "do",     "double", "else",
    "float", "for",  "if",   "int",      "main",    "return", "switch", "while",
};

const char* const kRelativeBuiltins[3] = {"rarrowto", "rlineto", "rmoveto"};

}  // namespace kurvo
