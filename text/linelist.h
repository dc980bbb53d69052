// Line lists and the file ring: every text the program holds in memory is a
// doubly linked list of LineRecords; the open buffers form a ring of
// FileRecords.  None of these functions locks anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kurvo {

// Texts of marker lines that frame every editor buffer.
inline constexpr const char* kTopMarker = "=====Top of File======";
inline constexpr const char* kEndMarker = "=====End of File======";

// Line marks.
enum : uint8_t { MARK_NONE = 0, MARK_LINES = 1, MARK_RECT = 2, MARK_BREAKPOINT = 3 };

// File open flags (FileRecord::openFlags, copied into LineRecord::flags).
enum : uint8_t {
  OPEN_READ_ONLY = 0x01,
  OPEN_BINARY = 0x02,
  OPEN_PARTIAL = 0x04,
  OPEN_ALT_REP = 0x08,
  LINE_FOLDED = 0x10,
  OPEN_CRLF = 0x20,  // a text file whose lines end in CR LF
  // 0x40 marks the lines a script printed into "Output".
  LINE_FILE_FORM = 0x80,  // the line's bytes in its file differ from its text
};

// FileRecord::bufferFlags.
enum : uint8_t {
  BUFFER_PARSED = 0x02,
  BUFFER_NUL_BYTES = 0x04,  // its text file holds NUL bytes, which a line cannot
  BUFFER_NUL_TOLD = 0x08,   // the user has been told so
  BUFFER_OUTPUT = 0x40,
  BUFFER_ERRLIST = 0x80,
};

// A record made by insertLine holds its text in the same block, just after
// it (or, made while LineSlabs lives, in the same slab); a text given to it
// later (allocText) has a block of its own.
struct LineRecord {
  char* text;  // owned; allocated with the record or by allocText
  LineRecord* next;
  LineRecord* prev;
  int32_t number;
  int16_t changes;
  uint8_t mark;
  uint8_t flags;
};

struct UndoRecord;

// A file on disk as a buffer last read or wrote it, so that a save notices a
// change made to it meanwhile.
struct DiskStamp {
  std::string path;  // empty: no file known
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified = 0;  // nanoseconds
};

struct FileRecord {
  char* name;  // owned; allocated by allocText
  FileRecord* next;
  FileRecord* prev;
  int32_t lineNumber;
  int16_t changed;
  uint8_t markKind;
  uint8_t openFlags;
  int32_t rectLeft;
  int32_t rectRight;
  int32_t hScroll;
  uint16_t savedColumn;
  uint16_t savedRow;
  LineRecord* lines;
  LineRecord* unfoldedLines;
  UndoRecord* undoNewest;
  UndoRecord* redoNewest;
  UndoRecord* undoOldest;
  UndoRecord* redoOldest;
  int32_t undoCount;
  int32_t redoCount;
  int32_t endNumber;
  uint8_t bufferFlags;
  // Entries of the position and place-mark rings refer to a buffer here.
  FileRecord* buffer;
  // Where the buffer stands in its undo history (records added to the undo
  // list minus records undone), where it stood when last read or written,
  // and whether that state can no longer be reached by undoing or redoing.
  int64_t undoPosition;
  int64_t savedPosition;
  bool savePointLost;
  DiskStamp disk;
};

// Caller's message buffer: operations copy their failure message into it.
using Message = std::string;

// Puts `text`, `more` and `end` into the message buffer.  Never throws: when
// memory runs out the text is cut to the buffer's capacity, so a caller that
// reserves 80 characters always receives the message whole.
void setMessage(Message& message, std::string_view text, std::string_view more = {},
                std::string_view end = {}) noexcept;

// A text block for `length` characters and the NUL, sized by the rounding
// rule (length + 1 rounded down to a multiple of 16, plus 16), holding a copy
// of `text` (empty when `text` is null).  Null when memory runs out.
char* allocText(const char* text, size_t length);
char* allocText(const char* text);
// Capacity of a block that allocText made for a text of `length` characters;
// 0 for a length no block can hold.
size_t textCapacity(size_t length);
// Frees a text of either kind: one from allocText, or one made with its
// record (whose block goes once the record is freed too).
void freeText(char* text);

// While one lives on a thread, the records made there share larger blocks:
// less memory and time for the many lines of a file being read.
class LineSlabs {
 public:
  LineSlabs();
  ~LineSlabs();
  LineSlabs(const LineSlabs&) = delete;
  LineSlabs& operator=(const LineSlabs&) = delete;
};

// Frees a record after its text was freed (freeLines, removeLine).
void freeRecord(LineRecord* record);
inline void freeRecord(FileRecord* record) { delete record; }

// The text a record owns: a line's text, a file record's name.
inline char*& ownedText(LineRecord& r) { return r.text; }
inline char*& ownedText(FileRecord& r) { return r.name; }

// --- Line lists ----------------------------------------------------------

int insertLine(LineRecord*& cursor, LineRecord*& head, const char* text, Message& message,
               bool after);
int removeLine(LineRecord*& cursor, LineRecord*& head, Message& message);
LineRecord* copyLines(Message& message, LineRecord* first, LineRecord* last);
LineRecord* copyLine(Message& message, LineRecord* record);
// copyLine's record with `text` (which it takes, also on failure) in place
// of a copy of the record's text.
LineRecord* copyLineWithText(Message& message, const LineRecord* record, char* text);

// The search a folded view of mode 2 runs: from `from`, column 0, the
// record holding the next match of the current search, or null.
using FoldSearch = std::function<LineRecord*(LineRecord* from)>;
LineRecord* foldedCopy(Message& message, LineRecord* first, LineRecord* last, int mode,
                       const FoldSearch& search = {});

LineRecord* findLine(LineRecord* first, int32_t n);
LineRecord* lastLine(LineRecord* record);
int32_t countBetween(LineRecord* a, LineRecord* b);
int32_t stepLines(LineRecord*& cursor, int32_t n);
// Renumbers the records after `record`; sets `buffer`'s endNumber when given.
void renumberFrom(LineRecord* record, FileRecord* buffer);
// A buffer's endNumber for an end marker numbered `last`: at least 3.
int32_t endNumberFor(int32_t last);
void setLinesFlags(LineRecord* first, uint8_t value);

// A new buffer: the two markers around a single blank line, numbered 0..2.
LineRecord* newBuffer(Message& message);
// The list of a special buffer ("ErrList", "Output"): the two markers only,
// the end marker read only.
LineRecord* newSpecialBuffer(Message& message);

// --- Walks shared by line lists and rings --------------------------------

template <class R>
void freeLines(R* first) {
  R* r = first;
  while (r) {
    R* next = r->next;
    freeText(ownedText(*r));
    freeRecord(r);
    r = next;
    if (r == first) break;
  }
}

template <class R>
int32_t countLines(R* record) {
  int32_t n = 0;
  for (R* r = record; r; r = r->next) {
    ++n;
    if (r->next == record) break;
  }
  return n;
}

template <class R>
int32_t distanceAlong(R* a, R* b, R* R::*link) {
  if (!a) return -1;
  int32_t steps = 0;
  for (R* r = a;; ++steps) {
    if (r == b) return steps;
    R* step = r->*link;
    if (!step) return b ? -1 : steps;
    if (step == a) return -1;
    r = step;
  }
}

template <class R>
int32_t distanceForward(R* a, R* b) {
  return distanceAlong(a, b, &R::next);
}

template <class R>
int32_t distanceBackward(R* a, R* b) {
  return distanceAlong(a, b, &R::prev);
}

// --- The file ring and the position and place-mark rings -----------------

int ringInsert(FileRecord*& current, const char* name, Message& message);
int ringRemove(FileRecord*& current, Message& message);
FileRecord* ringFindName(FileRecord* start, const char* text);
void shiftPlaceMarks(FileRecord* placeMarks, FileRecord* file, int32_t fromNumber, int32_t delta);

// --- Binary buffers ------------------------------------------------------

std::string bytesToHex(const unsigned char* bytes, size_t count);
// The bytes of a hex line (trailing white space ignored, an odd last digit
// dropped) and of a line in the alternate representation.
std::string hexToBytes(const char* text);
std::string altRepToBytes(const char* text);
// The alternate representation of bytes; a line's text from one form to the other.
std::string bytesToAltRep(const std::string& bytes);
std::string hexLineToAltRep(const char* text);
std::string altRepLineToHex(const char* text);
// Switch every record from `first` up to, not including, the last one between
// the two forms.  Non-zero when memory runs out; the list is then unchanged.
int hexToAltRep(LineRecord* first);
int altRepToHex(LineRecord* first);

}  // namespace kurvo
