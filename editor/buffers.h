// The buffer-level commands: switching buffers, saving, quitting, place
// marks and positions, folded views, the output of an operating-system
// command, and the binary representation.
#pragma once

#include <cstdint>

#include "text/linelist.h"

namespace kurvo {

// Stores the cursor in the current file (line number, column and row
// relative to the text area), as when the editor leaves it.
void storePosition();
// Makes `file` current at its stored position.
void showBuffer(FileRecord* file);
void nextBuffer();
void prevBuffer();

void saveCurrent();
// Save without its failure report: false with the message when the buffer
// was not written (refused, or the write failed).
bool writeCurrent(Message& message);
// A failed save's message; the keys still pending are dropped.
void reportSaveFailure(const Message& message);
// Quit of the current buffer; true when that closed the last one.  With
// `ask` false a changed buffer is dropped without the question.
bool quitCurrent(bool ask);
// Exec and Quit wait for a redraw of the plot window in progress; one that
// goes on longer shows "still busy drawing" and refuses them (true).
bool refusedWhileDrawing();

void togglePlaceMark();
void gotoPlaceMark();
void gotoLastPosition();

// mode 0 first-column lines, 1 changed lines, 2 lines with the search text;
// in a folded view any of them leaves it.
void foldView(int mode);
// Puts a buffer's full list back when it shows a folded view.
void leaveFoldedView(FileRecord* file);

void showCommandOutput();
void toggleBinaryRepresentation();

// The first buffer of the ring whose bufferFlags hold `flag`.
FileRecord* findBuffer(uint8_t flag);
bool inRing(const FileRecord* file);
// Frees a buffer's lists and takes it out of the ring; `current` follows.
void removeBuffer(FileRecord* file);

}  // namespace kurvo
