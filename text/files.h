// The editor's file layer: the one shared stream, the private temporary file,
// text and binary files to and from line lists, buffers opened into the file
// ring and saved back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "text/linelist.h"

struct stat;

namespace kurvo {

// The directory of the running executable with a final "/"; empty when it
// cannot be found.
std::string executableDirectory();

// The directory of the program's files (fonts, help files, kurvo.h), with a
// final "/": the executable's own directory when they are there (the build
// folder), else ../share/kurvo/ from it when they are there (an installed
// copy, PREFIX/bin/kurvo), else the executable's directory; empty when the
// executable cannot be found.
const std::string& programDirectory();
// The same choice for an executable in `executableDirectory` (ending in "/").
std::string programDirectoryFor(const std::string& executableDirectory);
// Puts the program's files elsewhere (tests, each in its own directory).
// Only before any other thread runs.
void setProgramDirectory(const std::string& directory);

// --- The temporary file --------------------------------------------------

// Builds the temporary path from the environment: "editsys.tmp" in a private directory
// of this user (mode 0700, owned by the user, not a link) under TEMP with
// trailing white space removed, else TMPDIR, else /tmp.  False, with
// the temporary path empty, when no such directory can be had.
bool initTempPath();
// The temporary file's path (built on first use); empty when there is none.
std::string tempPath();
// Opens the temporary file with mode "r", "w" or "w+", never through a link.
FILE* openTempFile(const char* mode);

// --- The shared stream -----------------------------------------------------

// The stream all of the editor's file reads and writes pass through; between
// operations it is attached, for writing, to the temporary file.  It belongs
// to the thread that runs the editor.
extern FILE* fileStream;

// Attaches fileStream to `path` for reading or writing after the permission
// checks; may set OPEN_READ_ONLY in `openFlags`.  0, or -1 (message set), or
// -2 when a file to read does not exist.
int openFile(const char* path, uint8_t& openFlags, bool forReading, Message& message);
// Closes fileStream and attaches it for writing to the temporary file.
bool parkStream();

// --- Line lists and files -------------------------------------------------

// The file at `path` as it is on disk now (`exists` false when there is none).
DiskStamp stampOf(const char* path);
DiskStamp stampOf(const struct stat& status, const char* path);
// Whether two stamps are of the same file, unchanged (or both of no file).
bool sameOnDisk(const DiskStamp& a, const DiskStamp& b);

inline constexpr int32_t kNoLimit = INT32_MAX;

// What reading a text file into a buffer found besides its lines.
struct ReadNotes {
  // A line held NUL bytes, which a line cannot: the lines are read only.
  bool nulBytes = false;
  // Every line ended in CR LF: the lines hold no CRs and carry OPEN_CRLF.
  bool crlf = false;
};

// A buffer read from `stream` (or, with none, holding one blank line): the
// top marker, at most limit - 1 lines, the end marker; every line's flags are
// `openFlags`.  On success the message holds the end marker's number.  With
// `notes` the lines are an editor buffer's: each line remembers its bytes
// where they differ from its text (tabs, the blank line of an empty file), so
// that an unedited line is written back as it was read.
LineRecord* readLines(Message& message, FILE* stream, uint8_t openFlags, int32_t limit = kNoLimit,
                      ReadNotes* notes = nullptr);
// Writes the lines between the first and the last record of `list` and
// flushes; each written line's changes becomes 0 once all are written.
int writeLines(Message& message, LineRecord* list, FILE* stream);

// What the user is told of a buffer whose text file holds NUL bytes.
std::string nulBytesNote(const char* name);

// Forgets the file bytes the lines of `list` remember (the buffer goes).
void forgetFileForms(LineRecord* list);

// The text of a file line as it is held: every tab becomes 8 blanks.
std::string expandTabs(std::string_view text);
// A line as it is written with tab_compress on: each 8 leading blanks become a tab.
std::string compressLeadingBlanks(const char* text);

// --- Buffers in the file ring ---------------------------------------------

// Where a newly opened buffer's cursor stands, from the text area's first
// column and row (0, 0).
struct ScreenOrigin {
  uint16_t column = 0;
  uint16_t row = 0;
};

// Opens `path` with the option words of `options` ("-r", "-b", "-f"n, "-l"n)
// into the ring after `ring`, which then points to it.  0; 252 when the ring
// record cannot be made; 255 on any other failure (message set).
int openIntoRing(FileRecord*& ring, const char* path, const char* options, Message& message,
                 const ScreenOrigin& origin = {});
// Writes the buffer to its file without ever leaving the file half written
// where that can be avoided.  0, or non-zero with the message set; the
// buffer's lines keep their changes on failure.  A line not edited since it
// was read or written goes back as the same bytes; tab_compress applies to
// edited lines only.
int saveBuffer(FileRecord* file, Message& message);
// The same for any list and path, without the overwrite question (the
// program's own files).  May set OPEN_READ_ONLY in `openFlags` as openFile does.
int writeReplacing(const char* path, LineRecord* lines, uint8_t& openFlags, Message& message);
// How replaceFileWith ended.
enum class FileWrite { WRITTEN, NOT_OPENED, FAILED };
// Writes a whole file of the program's own making (an exported picture) as a
// save writes a buffer: `write` puts its bytes on the stream (false when that
// failed) of a new file beside the old one, renamed over it once complete,
// with its permissions; a file that must keep its identity is rewritten in
// place.  A failure leaves the old file as it was.  Any thread: the editor's
// stream is not used.
FileWrite replaceFileWith(const std::string& path, const std::function<bool(FILE*)>& write);
// Non-zero, with "duplicate of NAME loaded", when a buffer of that name is in
// the ring.
int checkDuplicate(const char* name, FileRecord* ring, Message& message);
// The configuration file "kurvo.cfg" of `directory` as a buffer after `ring`.
// 0; openFile's result when it cannot be opened; 252 or 253 when the record
// or the lines cannot be made.
int openConfigBuffer(FileRecord*& ring, Message& message, const ScreenOrigin& origin = {},
                     const std::string& directory = programDirectory());

}  // namespace kurvo
