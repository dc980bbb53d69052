// Drawing the editor into the screen grid.
#include "editor/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/screen.h"
#include "editor/state.h"
#include "platform/window_services.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// Colour numbers 0-7; any other number gives the default colour (white text,
// black background).
int colour(int16_t number, int fallback) { return number >= 0 && number <= 7 ? number : fallback; }

// The background goes into the high four bits and the text colour into the low four: text 7 on
// background 1 gives 0x17. Numbers out of range give 0x07.
uint8_t attributeOf(int16_t text, int16_t background) {
  return static_cast<uint8_t>(colour(background, 0) << 4 | colour(text, 7));
}

// A row of width + 1 cells: blanks with `visible` from its start.
std::string rowCells(std::string_view visible, int width) {
  std::string row(static_cast<size_t>(std::max(width + 1, 0)), ' ');
  std::copy_n(visible.begin(), std::min(visible.size(), row.size()), row.begin());
  return row;
}

// The part of a line's text that a row of width + 1 cells shows from
// `hScroll` on; only that part of a long line is read.
std::string_view visiblePart(const char* text, int hScroll, int width) {
  const char* from = text + strnlen(text, static_cast<size_t>(std::max(hScroll, 0)));
  return {from, strnlen(from, static_cast<size_t>(std::max(width + 1, 0)))};
}

// Draws a row by the line's mark: plain, all inverse, or with the columns
// rectLeft..rectRight (less hScroll) inverse.
void drawMarkedRow(const std::string& row, uint8_t mark, const FileRecord* file, uint8_t attribute,
                   int column, int screenRow) {
  ScreenGrid& grid = screen();
  if (mark == MARK_NONE) {
    grid.drawText(column, screenRow, attribute, row);
    return;
  }
  uint8_t inverse = inverseAttribute(attribute);
  if (mark == MARK_LINES) {
    grid.drawText(column, screenRow, inverse, row);
    return;
  }
  long size = static_cast<long>(row.size());
  long scroll = file ? file->hScroll : 0;
  // Turns buffer columns into cells of the row. With rectLeft 10, rectRight 14 and hScroll 5, left
  // is 5 and right is 10, so cells 5 to 9 are inverse.
  long left = std::clamp<long>((file ? long(file->rectLeft) : 0) - scroll, 0, size);
  // The 1 makes the end exclusive, as rectRight belongs to the rectangle. Clamping from left up
  // leaves an empty middle part when the rectangle is scrolled out of view.
  long right = std::clamp<long>((file ? long(file->rectRight) : 0) - scroll + 1, left, size);
  grid.drawText(column, screenRow, attribute, std::string_view(row).substr(0, left));
  grid.drawText(column + int(left), screenRow, inverse,
                std::string_view(row).substr(left, right - left));
  grid.drawText(column + int(right), screenRow, attribute, std::string_view(row).substr(right));
}

// Keeps the widest horizontal range met in one buffer, so that the scroll bar does not jump from
// line to line. The file pointer serves for comparison and is not followed.
struct ScrollMemory {
  int horizontalRange = 0;
  const FileRecord* file = nullptr;
};

ScrollMemory scrollMemory;

std::string cut(std::string_view text, size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

// The text padded with blanks, or cut, to `length`.
std::string padded(std::string_view text, size_t length) {
  std::string out = cut(text, length);
  out.resize(length, ' ');
  return out;
}

}  // namespace

uint8_t ordinaryAttribute() {
  return attributeOf(settingValue(&Settings::ordinary_colour),
                     settingValue(&Settings::background_colour));
}

uint8_t changedAttribute() {
  return attributeOf(settingValue(&Settings::changed_colour),
                     settingValue(&Settings::background_colour));
}

// This setting holds a whole attribute byte, whereas the colours above are each put together from
// two colour numbers.
uint8_t commandAttribute() {
  return static_cast<uint8_t>(settingValue(&Settings::commandAttribute) & 0xFF);
}

uint8_t lineAttribute(const LineRecord* line) {
  return line && line->changes != 0 ? changedAttribute() : ordinaryAttribute();
}

// Swaps the two halves of the byte, so 0x17 becomes 0x71. Applying it twice gives the first value
// back.
uint8_t inverseAttribute(uint8_t attribute) {
  return static_cast<uint8_t>((attribute & 0x0F) << 4 | (attribute & 0xF0) >> 4);
}

// Sizes below 20 columns or 3 rows are raised, which leaves room for some text above the status
// row. Screen positions count from 1.
void setScreenArea(int columns, int rows) {
  columns = std::max(columns, 20);
  rows = std::max(rows, 3);
  screen().resize(columns, rows);
  editorState.screenLeft = 1;
  editorState.screenRight = columns;
  editorState.screenTop = 1;
  // The last row is kept for the status line: with 25 rows the text ends at row 24 and statusRow
  // gives 25.
  editorState.screenBottom = rows - 1;
  editorState.textLeft = editorState.screenLeft;
  editorState.textTop = editorState.screenTop;
  // Has to come before the clamps below, which use the textColumns and textRows set by it.
  buildStatusFormats();
  editorState.cursorColumn = std::clamp(editorState.cursorColumn, editorState.textLeft,
                                        editorState.textLeft + editorState.textColumns);
  editorState.cursorRow = std::clamp(editorState.cursorRow, editorState.textTop,
                                     editorState.textTop + editorState.textRows);
}

// Both values are distances from first to last, one less than the number of cells: columns 1 to 80
// give 79. This is why rows are built with width + 1 cells and redrawWindow asks for textRows + 1
// rows.
void buildStatusFormats() {
  editorState.textColumns = editorState.screenRight - editorState.screenLeft;
  editorState.textRows = editorState.screenBottom - editorState.screenTop;
}

bool wideScreen() { return editorState.screenRight - editorState.screenLeft >= 65; }

int statusRow() { return editorState.screenBottom + 1; }

// Returns 1 with a message when there is no first line or the list ends before the rows do. In the
// second case the rows left over are still drawn as blanks, so no old text stays below the last
// line.
int drawWindow(Message& message, LineRecord* firstLine, FileRecord* file, int rows, int width,
               int column, int row) {
  if (!firstLine) {
    setMessage(message, "no list loaded");
    return 1;
  }
  updateScrollBars(firstLine->number, file ? file->hScroll : 0);
  // The cursor is off while rows are drawn. The early return stands before this, so it cannot
  // leave the cursor off.
  screen().enableCursor(false);
  int status = 0;
  LineRecord* line = firstLine;
  for (int r = 0; r < rows; ++r) {
    if (line) {
      drawLineRow(line, file, lineAttribute(line), column, row + r, width);
      line = line->next;
    } else {
      screen().drawText(column, row + r, ordinaryAttribute(), rowCells("", width));
      if (status == 0) setMessage(message, "not enough items in list");
      status = 1;
    }
  }
  screen().enableCursor(true);
  return status;
}

// The text must already begin at the horizontal scroll position; only the rectangle's columns are
// shifted later. A null line is drawn with mark 0.
void drawCurrentLine(const LineRecord* line, const FileRecord* file, std::string_view text,
                     uint8_t attribute, int column, int row, int width) {
  drawMarkedRow(rowCells(text, width), line ? line->mark : 0, file, attribute, column, row);
}

void drawLineRow(const LineRecord* line, const FileRecord* file, uint8_t attribute, int column,
                 int row, int width) {
  std::string_view visible = visiblePart(line->text, file ? file->hScroll : 0, width);
  drawCurrentLine(line, file, visible, attribute, column, row, width);
}

// During replay the redraw is only noted as owed, so a run of keys does not draw the window each
// time.
void redrawWindow() {
  if (editorState.replaying) {
    editorState.redrawOwed = true;
    return;
  }
  editorState.redrawOwed = false;
  LineRecord* first = editorState.currentLine;
  int back = editorState.cursorRow - editorState.textTop;
  int stepped = stepLines(first, back);
  // Near the top of the buffer fewer lines can be stepped back than asked, and the cursor moves up
  // by the difference. With the cursor in row 10, the text from row 1 and 4 lines above, back is
  // 9, stepped is 4 and the row becomes 5.
  editorState.cursorRow -= back - stepped;
  Message message;
  // Result and message are dropped, because a buffer shorter than the window is an ordinary case
  // here.
  drawWindow(message, first, editorState.currentFile, editorState.textRows + 1,
             editorState.textColumns, editorState.textLeft, editorState.textTop);
  placeScreenCursor();
}

// The room for the name on the status line.
size_t statusNameRoom() {
  int w = editorState.screenRight - editorState.screenLeft;
  // One less than the name's width in formatStatus, so a blank stays before the fields: for w = 79
  // the room is 46 of 47 cells.
  return static_cast<size_t>(std::max(wideScreen() ? w - 33 : w - 18, 0));
}

// A buffer's path with its marks, fitted to the status line: a path too long
// loses its start, so that the file's name and the marks stay in view.
std::string fittedName(std::string_view path, std::string_view marks) {
  size_t room = statusNameRoom();
  if (path.size() + marks.size() <= room) return std::string(path) + std::string(marks);
  constexpr std::string_view kCut = "...";
  // With room 46 and the mark " - read only" of 12 characters, 31 characters of the path's end are
  // kept after the dots. The test keeps the unsigned subtraction from wrapping round.
  size_t keep = room > marks.size() + kCut.size() ? room - marks.size() - kCut.size() : 0;
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // If the file's name alone does not fit in what is kept, the name is shown from its start
  // without the dots, and the marks may be cut off.
  if (keep < name.size()) return cut(std::string(name) + std::string(marks), room);
  return std::string(kCut) + std::string(path.substr(path.size() - keep)) + std::string(marks);
}

std::string formatStatus(std::string_view name, int line, int column) {
  int w = editorState.screenRight - editorState.screenLeft;
  bool wide = wideScreen();
  // The widths add up with the fields and modeFlags: on 80 columns 47 + 19 + 13 gives 79 cells, on
  // 40 columns 22 + 14 + 4 gives 40. A change to one of them has to be matched in the others and
  // in showCursorColumn.
  int nameWidth = std::max(wide ? w - 32 : w - 17, 1);
  std::string text = padded(cut(name, statusNameRoom()), static_cast<size_t>(nameWidth));
  char fields[64];
  std::snprintf(fields, sizeof fields, wide ? " Line %-5d Col %-3d" : " L %-5d C %-3d", line,
                column);
  return text + fields;
}

// A message that fits the status line gets its layout. A longer one is cut so that line and column
// still fit within kModalLength at its end.
std::string formatResult(std::string_view message, int line, int column) {
  if (message.size() <= statusNameRoom()) return formatStatus(message, line, column);
  char fields[32];
  std::snprintf(fields, sizeof fields, " L %d C %d", line, column);
  size_t room = kModalLength > std::strlen(fields) ? kModalLength - std::strlen(fields) : 0;
  return cut(message, room) + fields;
}

std::string statusText() {
  const FileRecord* file = editorState.currentFile;
  std::string path = file && file->name ? file->name : "";
  // The flags of the whole buffer are read from the first record of its line list. Folded takes
  // precedence over read only, while the CRLF mark is added to either.
  uint8_t flags = file && file->lines ? file->lines->flags : 0;
  std::string marks;
  if (flags & LINE_FOLDED)
    marks = " - folded";
  else if (flags & OPEN_READ_ONLY)
    marks = " - read only";
  if (flags & OPEN_CRLF) marks += " [CRLF]";
  // Counts from 0 and includes the part scrolled off: cursor column 5 with hScroll 10 and
  // screenLeft 1 gives 14.
  int column = editorState.cursorColumn + (file ? file->hScroll : 0) - editorState.screenLeft;
  std::string text =
      formatStatus(fittedName(path, marks),
                   editorState.currentLine ? editorState.currentLine->number : 0, column);
  return text + modeFlags(editorState.insertMode);
}

// A flag that is off gives as many blanks as its word has letters, so the text is 13 characters
// long on a wide screen and 4 on a narrow one and covers what stood there.
std::string modeFlags(bool insertMode) {
  bool map = settingValue(&Settings::key_map) != 0 && editorState.keyMapActive;
  std::string text;
  if (wideScreen()) {
    text += insertMode ? " Ins" : " Rep";
    text += map ? " Map" : "    ";
    text += editorState.fastMode ? " Fast" : "     ";
  } else {
    text += insertMode ? " I" : " R";
    text += map ? "M" : " ";
    text += editorState.fastMode ? "F" : " ";
  }
  return text;
}

// The flags at the right end of the command line's row.
void showCommandFlags() {
  std::string flags = modeFlags(editorState.commandInsertMode);
  int column = editorState.screenRight - static_cast<int>(flags.size()) + (wideScreen() ? -1 : 1);
  screen().drawText(column, statusRow(), commandAttribute(), flags);
}

void showStatus() {
  if (editorState.replaying) return;
  // While the command line is open it uses the status row, so the flags alone are drawn and the
  // entry is left intact.
  if (editorState.commandLineOpen) return showCommandFlags();
  showMessage(statusText(), commandAttribute());
}

void showCursorColumn(int textColumn) {
  char text[16];
  std::snprintf(text, sizeof text, "%-3d", textColumn);
  // The place of the column field in formatStatus: on 80 columns it starts in column 64, on 40
  // columns in column 34.
  int column = wideScreen() ? editorState.screenRight - 16 : editorState.screenRight - 6;
  screen().drawText(column, statusRow(), commandAttribute(), text);
}

void showMessage(std::string_view text, uint8_t attribute, bool modal) {
  if (modal) {
    if (settingValue(&Settings::error_beep)) windows::beep();
    windows::message(cut(text, kModalLength));
    return;
  }
  // Padding to the full row wipes whatever a longer earlier message left there.
  size_t width = static_cast<size_t>(editorState.screenRight - editorState.screenLeft + 1);
  screen().drawText(editorState.screenLeft, statusRow(), attribute, padded(text, width));
}

void showModal(std::string_view text) { showMessage(text, commandAttribute(), true); }

// Covers the first 40 cells of the row and leaves the rest, such as the line and column fields of
// a wide screen, as it was.
void statusNote(std::string_view text) {
  screen().drawText(editorState.screenLeft, statusRow(), commandAttribute(), padded(text, 40));
}

void showPrompt(std::string_view text) {
  // Keys already waiting will answer the question, so no prompt is put up for them.
  if (!keyInput().stackEmpty()) return;
  windows::prompt(cut(text, kModalLength));
  editorState.promptShown = true;
}

// Does nothing unless showPrompt has put up a prompt, so it may be called at the end of paths that
// never showed one.
void closePrompt() {
  if (!editorState.promptShown) return;
  editorState.promptShown = false;
  windows::prompt("");
}

namespace {

// The line editor's kept copy tells a long line's length without a walk.
size_t currentLineLength() {
  const LineRecord* line = editorState.currentLine;
  if (!line) return 0;
  // Both pointers must match: the same line with a replaced text would make the kept length wrong.
  if (line == editorState.keptLine && line->text == editorState.keptText)
    return editorState.workingCopy.text.size();
  return std::strlen(line->text);
}

}  // namespace

void updateScrollBars(int32_t firstLineNumber, int32_t hScroll) {
  int columns = editorState.screenRight - editorState.screenLeft + 1;
  int rows = editorState.screenBottom - editorState.screenTop + 1;
  int length = static_cast<int>(currentLineLength());
  // Within one buffer the range only grows: after a line of 300 characters, one of 40 leaves it at
  // 300. Another buffer starts afresh, with 256 at least.
  if (length > scrollMemory.horizontalRange || scrollMemory.file != editorState.currentFile) {
    scrollMemory.horizontalRange = std::max(length, 256);
    scrollMemory.file = editorState.currentFile;
  }
  int h = scrollMemory.horizontalRange;
  int end = editorState.currentFile ? std::min(editorState.currentFile->endNumber, 32767) : 3;
  int m = std::max(end, rows);
  ScrollBar horizontal{0, h - columns + 2, hScroll, columns - 1, h};
  ScrollBar vertical{1, m - rows + 1, firstLineNumber, rows, m};
  screen().setScrollBars(horizontal, vertical);
}

void clearWindow() { screen().paintBackground(ordinaryAttribute()); }

void placeScreenCursor() { screen().setCursor(editorState.cursorColumn, editorState.cursorRow); }

}  // namespace kurvo
