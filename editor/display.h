// How the editor draws its buffers, the line under edit, the status line and
// its messages into the screen grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/linelist.h"

namespace kurvo {

// Attributes from the colour settings (low 4 bits text, high 4 bits background).
uint8_t ordinaryAttribute();
uint8_t changedAttribute();
uint8_t commandAttribute();
uint8_t lineAttribute(const LineRecord* line);
uint8_t inverseAttribute(uint8_t attribute);

// Sets the screen area to columns 1..columns and rows 1..rows - 1 (the last
// row is the status line), then the text area and the status formats.
void setScreenArea(int columns, int rows);
// Rebuilds textColumns and textRows from the screen area.
void buildStatusFormats();
bool wideScreen();
int statusRow();

int drawWindow(Message& message, LineRecord* firstLine, FileRecord* file, int rows, int width,
               int column, int row);
// Draws the line editor's working copy `text` (the line from hScroll on) at
// (column, row) across width + 1 cells, with the region highlighting.
void drawCurrentLine(const LineRecord* line, const FileRecord* file, std::string_view text,
                     uint8_t attribute, int column, int row, int width);
// Draws `line` as stored, from its file's hScroll on, in the same way.
void drawLineRow(const LineRecord* line, const FileRecord* file, uint8_t attribute, int column,
                 int row, int width);
// Redraws the text area from the current line (deferred while keys are
// replayed: redrawOwed is set instead).
void redrawWindow();
void showStatus();
// The status line's text for the current buffer and cursor.
std::string statusText();
// The mode flags that end the status line and the command line: insert or
// replace (`insertMode`), the key map, Fast mode.
std::string modeFlags(bool insertMode);
// `name`, a line number and a column in the status line's layout (without
// the mode flags).
std::string formatStatus(std::string_view name, int line, int column);
// The longest text of a modal message or a prompt.
inline constexpr size_t kModalLength = 79;
// A run's result for its modal message: as formatStatus, unless the status
// line's name field would cut the message; then the message whole with a
// short " L n C m".
std::string formatResult(std::string_view message, int line, int column);
// The line editor's cursor column on the status line.
void showCursorColumn(int textColumn);

// A message on the status line, or with `modal` in the "Message" dialog
// (after a beep when error_beep is on), returning when it is closed.
void showMessage(std::string_view text, uint8_t attribute, bool modal = false);
void showModal(std::string_view text);
// A short note at the start of the status line ("%-40s").
void statusNote(std::string_view text);
// The modeless prompt; it closes at the next key read (or at once when keys
// wait on the pushback stack).
void showPrompt(std::string_view text);
void closePrompt();

void updateScrollBars(int32_t firstLineNumber, int32_t hScroll);
// Clears the whole screen in the ordinary attribute.
void clearWindow();
// Sets the screen cursor to the editor's cursor.
void placeScreenCursor();

}  // namespace kurvo
