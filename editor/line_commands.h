// The line-level commands the command loop carries out: new line, split,
// join and delete line, vertical and horizontal movement beyond the line
// editor's reach, relative moves, bracket matching, restoring a line, and
// the positioning helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

struct EditedSpan;

// Advances the position ring, stores the current position there and makes
// `line` current.
void rememberPosition(LineRecord* line);
// "+n", "-n" (not below 0) or "n" for the current file's hScroll.
void scrollColumns(const char* text);
// Puts the cursor on character `index` of `line`, scrolling when it would be
// within 10 columns of either edge of the text area.
void placeCursorAt(LineRecord* line, FileRecord* file, int index);
// The row limited so that the rows above can be filled with lines, within
// the screen area.
int clampRow(int row, LineRecord* line);
// The cursor's 0-based column in the current line's text.
int cursorTextColumn();

// The length of a text without its trailing blanks.
size_t trimmedLength(const char* text);
// Whether the line editor's edit of `before` into `after`, within `changed`,
// made more than a change of trailing blanks: `after` holds the text of
// `before` without its trailing blanks, then nothing but blanks.  Only the
// changed part and the blanks at the end are read.
bool textChanged(const char* before, const char* after, const EditedSpan& changed);
// Replaces the text of `line`; false when memory runs out.
bool replaceLineText(LineRecord* line, const std::string& text);
// A failure status (below 0) shows the message modally.
void showFailure(int status, const Message& message);
// Redraws the window from the current line and the status line.
void redrawAtCursor();

bool isMarkerLine(const LineRecord* line);
// A buffer changed by an edit (kept at 2 once history was trimmed).
void markFileChanged(FileRecord* file);

void newLine();
void splitLine();
void joinLines();
void deleteLine();
void restoreLine();
void matchBracket();
// Whether a bracket or comment mark stands under the cursor.
bool bracketUnderCursor();

void lineDown();
void lineUp();
void pageDown(int amount);
void pageUp(int amount);
void firstBufferLine();
void lastBufferLine();
void lineToTop();
void lineToBottom();

// The loop's side of Left, Right, Home, End, Ctrl+Left, Ctrl+Right.
void scrollLeftAtEdge();
void scrollRightAtEdge();
void homeLine();
void endLine();
void wordLeftScroll();
void wordRightScroll();

// u d U D L R with their counts.
void relativeMove(EditorKey key);

}  // namespace kurvo
