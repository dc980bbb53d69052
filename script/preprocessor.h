// The script preprocessor: copies a script's lines into the preprocessed
// source, carrying out directive lines (`#define`, `#include`, `#if` ...) and
// expanding macros.  The macro table and the list of included files outlive
// a run; releaseMacros discards both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/linelist.h"
#include "text/settings.h"

namespace kurvo {

struct Macro {
  std::string name;
  // Function-like macros: the parameter names, each followed by the marker
  // `@`, separated by `,` ("a@,b@").  Empty for an object-like macro.
  std::string parameters;
  // A blank followed by the tokens, parameters marked with `@` ("1" for a
  // macro defined without replacement).
  std::string replacement;
  int parameterCount = 0;
  bool functionLike = false;  // also true for `F()` with no parameters
};

// The definition of `name`, or null.  Valid until the table next changes.
const Macro* lookupMacro(std::string_view name);
// Enters `macro`, replacing an earlier definition of its name.
void defineMacro(Macro macro);
void undefineMacro(std::string_view name);
// Discards every macro and forgets which files were included.
void releaseMacros();
// Whether a file included since releaseMacros changed on disk (or is gone)
// since it was read.
bool includedFilesChanged();

// Nested #include files reach at most this depth.
inline constexpr int kMaxIncludeDepth = 16;

// Where the preprocessor was reading when it raised its last error.
struct PreprocessorPosition {
  // The line of the given source being read; for an error in an included
  // file, the source's #include line that led to it.
  LineRecord* line = nullptr;
  // Empty for the source itself, else the included file being read (the
  // innermost), its name as it was opened.
  std::string file;
  // The number of the line read: the source line's number, or the line's
  // number within `file` (counted from 1).
  int32_t fileLine = 0;
  // Byte offset on that line where the fault lies.
  uint32_t offset = 0;
};

// Valid after preprocessSource or preprocess raised a ScriptError.
const PreprocessorPosition& preprocessorPosition();

// Where a line of the last preprocessed source came from: the included file
// and its line there, or no file and the line's own number.
PreprocessorPosition preprocessedOrigin(const LineRecord* preprocessedLine);

// The offset in the line as written (in the source or an included file)
// of `offset` on a line of the last preprocessed source: a place inside a
// macro's expansion is the start of the macro's name.
uint32_t sourceOffset(const LineRecord* preprocessedLine, uint32_t offset);

// Preprocesses `first` and the lines after it, up to and not including `end`
// (null: to the end of the list).  Returns the preprocessed lines (null when
// none holds a token), each with the source line's number (0 for lines of
// included files), mark and flags.  `<...>` include names get `includePath`
// in front of them, with no separator added; `"..."` names are used as they
// stand.  Raises ScriptError (codes 2, 12, 16, 26, 29, 30); the partial
// result is freed and preprocessorPosition() tells where.
LineRecord* preprocessSource(LineRecord* first, LineRecord* end, const std::string& includePath);

// The buffer form: preprocesses the lines between the top marker `sourceHead`
// and the buffer's end marker (its last line), with the settings' include
// path, and appends the result to `outputHead` (which may be null).  Returns
// -1 with "null list pointer" in `message` when the buffer holds no lines,
// else 0.  Raises as preprocessSource does.
int preprocess(Message& message, LineRecord* sourceHead, LineRecord*& outputHead,
               const Settings& settings);

// Expands the macros of one preprocessed line in place.  False when a
// function-like macro's argument list does not close on the line: that
// invocation is left as it stands (a full preprocessing run would take in
// the following lines).  Raises error 26 when memory runs out.
bool expandMacros(LineRecord* line);

}  // namespace kurvo
