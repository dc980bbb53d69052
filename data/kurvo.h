// kurvo.h: names for the option codes and keyword values of Kurvo's drawing
// and plotting built-ins, in the upper-case form the keyword menus insert.
//
//     #include <kurvo.h>
//
//     set(LINEWIDTH, 0.1);
//     set(LINESTYLE, DASHED);
//     set(CURSYMBOL, OTRIANGLE);
//     tickmarks(XAXES);
//     ticklabel(BOTTOM);
//     text(10, 5, "centred", CENTER);
//
// The file lives beside the kurvo program, where the default include_path
// looks for <...> includes.

// Option codes of set and get.
#define AXESCLIP 0
#define AXESTYPE 1
#define CURSYMBOL 2
#define FILLRULE 3
#define FLATNESS 4
#define FONT 5
#define FONTASPECT 6
#define FONTDIR 7
#define FONTMULT 8
#define FONTSPACE 9
#define FONTWIDTH 10
#define LABELMARG 11
#define LINECAP 12
#define LINECOLOUR 13
#define LINEJOIN 14
#define LINESTYLE 15
#define LINEWIDTH 16
#define MITERLIMIT 17
#define PAGEROT 18
#define PATTOFF 19
#define PLOTTYPE 20
#define SCALEALL 21
#define SCRIPTSCALE 22
#define SCRIPTSHIFT 23
#define SYMMULT 24
#define TICKLMARG 25
#define TICKLENGTH 26
#define XMULT 27
#define XRANGE 28
#define XSHIFT 29
#define YMULT 30
#define YRANGE 31
#define YSHIFT 32

// AXESCLIP, PAGEROT, SCALEALL, and cmatch.
#define OFF 0
#define ON 1

// AXESTYPE: low hexadecimal digit the x axis, high digit the y axis;
// 1 linear, 2 logarithmic, 4 inverse (LINEAR is 0x11, LOGX 0x12, ...).
#define LINEAR 17
#define LOGX 18
#define LOGY 33
#define LOGLOG 34
#define INVX 20
#define INVY 65
#define INVINV 68
#define INVXLOGY 36
#define LOGXINVY 66

// CURSYMBOL and symbol: outlines 0 to 8, filled 9 to 14.
#define OCIRCLE 0
#define OSQUARE 1
#define OTRIANGLE 2
#define ODIAMOND 3
#define OSTAR 4
#define OARROW 5
#define PLUS 6
#define CROSS 7
#define MULT 8
#define CIRCLE 9
#define SQUARE 10
#define TRIANGLE 11
#define DIAMOND 12
#define STAR 13
#define ARROW 14

// FILLRULE
#define NONZWIND 0
#define EVENODD 1

// FONT
#define SIMPLEX 0
#define COMPLEX 1

// LINECAP
#define BUTTCAP 0
#define ROUNDCAP 1
#define PROJCAP 2

// LINECOLOUR
#define INVIS -1
#define BLACK 0
#define BLUE 1
#define GREEN 2
#define CYAN 3
#define RED 4
#define MAGENTA 5
#define BROWN 6
#define WHITE 7

// LINEJOIN
#define MITERJOIN 3
#define ROUNDJOIN 4
#define BEVELJOIN 5

// PLOTTYPE
#define LINES 0
#define SYMBOLS 1
#define SYM_LINES 2

// LINESTYLE: dash lists in centimetres, dash and gap alternately, used as
// set(LINESTYLE, DASHED). SOLID is the single element 0.
// DASHED: 3 mm dashes, 1.5 mm gaps. DOTTED: 0.5 mm dots, 1 mm apart.
// DOTDASH: a 3 mm dash and a 0.5 mm dot, with 1 mm gaps.
#define SOLID 0
#define DASHED 0.3, 0.15
#define DOTTED 0.05, 0.1
#define DOTDASH 0.3, 0.1, 0.05, 0.1

// Sides of tickmarks, ticklabel and label.
#define BOTTOM 0
#define LEFT 1
#define TOP 2
#define RIGHT 3

// Axes of tickmarks (bottom and top, left and right) and ascale (x, y, both).
#define XAXES 4
#define YAXES 5
#define XYAXES 6

// Direction of errorbars: bars along x (horizontal) or along y (vertical).
#define XVALS 0
#define YVALS 1

// Justification of text: LEFT (1) starts the string at the point, RIGHT (3)
// ends it there, CENTER (4) centres it there.
#define CENTER 4

// Reserved words of the constants menu that no built-in gives a meaning yet.
// Their values (101 to 105) differ from every other value here and lie outside
// the ranges of the side, axes, direction, justification and keyword-option
// arguments, which refuse them with error 41 "value out of range" (as an
// option code: error 38 "unrecognized option"); label and symbol draw nothing
// for them.
#define LOWER 101
#define UPPER 102
#define NORMALTEXT 103
#define XCENTER 104
#define YCENTER 105
