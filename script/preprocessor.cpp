#include "script/preprocessor.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/constant_folding.h"
#include "script/errors.h"
#include "script/run_output.h"
#include "script/text_tokens.h"
#include "text/files.h"

namespace kurvo {

namespace {

// Macro invocations nest in each other's arguments at most this deep.
constexpr int kMaxInvocationNesting = 256;

std::map<std::string, Macro, std::less<>> macroTable;
std::set<std::string, std::less<>> includedFiles;
// Each file the preprocessing read, as it was on disk just before.
std::vector<DiskStamp> headerStamps;
PreprocessorPosition lastPosition;

// Where the preprocessed lines of included files came from.
std::unordered_map<const LineRecord*, std::pair<std::string, int32_t>> includedOrigins;

// A macro invocation replaced on a line: where its expansion begins and how
// long it is, and how long the invocation was in the line as written.
struct Replacement {
  uint32_t start;
  uint32_t length;
  uint32_t replacedLength;
};
// The replacements made on each preprocessed line that has any, in order.
std::unordered_map<const LineRecord*, std::vector<Replacement>> lineReplacements;

void noteReplacements(const LineRecord* line, std::vector<Replacement>&& made) {
  if (made.empty())
    lineReplacements.erase(line);
  else
    lineReplacements[line] = std::move(made);
}

struct FreeLines {
  void operator()(LineRecord* first) const { freeLines(first); }
};
// A line list that is freed unless released.
using OwnedLines = std::unique_ptr<LineRecord, FreeLines>;

// Appends a line after `tail`, the last line of `lines`; raises error 26
// when memory runs out.
LineRecord* appendLine(OwnedLines& lines, LineRecord*& tail, const std::string& text) {
  LineRecord* head = lines.release();
  Message message;
  bool failed = insertLine(tail, head, text.c_str(), message, true) != 0;
  lines.reset(head);
  if (failed) raiseError(ERR_OUT_OF_MEMORY);
  return tail;
}

// --- Line kinds ------------------------------------------------------------

// Where the `#` of a directive line stands (its first non-blank
// character), or -1 for any other line.
int directiveStart(const char* text) {
  int i = 0;
  while (isBlankChar(text[i])) ++i;
  return text[i] == '#' ? i : -1;
}

// Whether the line holds a token: not blank and not only a `//` comment.
bool holdsTokens(const char* text) {
  while (isBlankChar(*text)) ++text;
  return *text != '\0' && !(text[0] == '/' && text[1] == '/');
}

// Whether a number stands at the start of `text` (blanks and a sign before
// it allowed) and is not zero.
bool startsWithNonZero(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlankChar(text[i])) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool nonZero = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero |= text[i] != '0';
  return nonZero;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isBlankChar(text[begin])) ++begin;
  while (end > begin && isBlankChar(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int indexOf(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> parameterNames(const Macro& macro) {
  std::vector<std::string> names;
  if (macro.parameterCount == 0) return names;
  std::string name;
  for (char c : macro.parameters) {
    if (c == ',') {
      names.push_back(name);
      name.clear();
    } else if (c != '@') {
      name += c;
    }
  }
  names.push_back(name);
  return names;
}

// --- Reading position --------------------------------------------------------

// A line list being read: the source itself or an included file.
struct Frame {
  std::string file;  // empty for the source
  LineRecord* line = nullptr;
  uint32_t offset = 0;
};

// The source lines after the one being expanded, which an invocation whose
// argument list runs on is given.  Knows which source line each part of the
// merged text came from, so that errors point into the right line.
class LineSource {
 public:
  LineSource(LineRecord* line, LineRecord* end, Frame& frame)
      : next_(line->next), end_(end), frame_(frame) {
    pieces_.push_back({0, 0, line});
  }

  LineRecord* following() const { return next_; }

  // Appends the next line to `text` after cutting it at `cut` (the end of
  // its last token, so that a `//` comment there does not swallow what is
  // appended).  False at the end of the list.
  bool appendTo(std::string& text, uint32_t cut) {
    if (!next_ || next_ == end_) return false;
    int hash = directiveStart(next_->text);
    if (hash >= 0) {
      // A directive line cannot be part of an argument list.
      frame_.line = next_;
      frame_.offset = static_cast<uint32_t>(hash);
      raiseError(ERR_SYNTAX);
    }
    text.resize(cut);
    while (pieces_.size() > 1 && pieces_.back().begin > static_cast<int64_t>(cut))
      pieces_.pop_back();
    text += ' ';
    auto begin = static_cast<int64_t>(text.size());
    pieces_.push_back({begin, begin, next_});
    text += next_->text;
    frame_.line = next_;
    frame_.offset = 0;
    next_ = next_->next;
    return true;
  }

  // Notes that text[start, end) became `length` characters.
  void replaced(uint32_t start, uint32_t end, uint32_t length) {
    int64_t delta = int64_t(length) - int64_t(end - start);
    Piece& holder = pieceAt(start);
    for (Piece& p : pieces_) {
      if (p.begin > int64_t(start)) {
        p.begin += delta;
        p.origin += delta;
      }
    }
    holder.origin += delta;
  }

  // Makes the merged text's offset `at` the reading position.
  void markPosition(uint32_t at) {
    const Piece& p = pieceAt(at);
    int64_t offset = int64_t(at) - p.origin;
    int64_t length = static_cast<int64_t>(std::char_traits<char>::length(p.line->text));
    frame_.line = p.line;
    frame_.offset = static_cast<uint32_t>(std::clamp<int64_t>(offset, 0, length));
  }

 private:
  // A source line in the merged text: where its text begins, and the merged
  // offset of its column 0 after the replacements made before a position.
  struct Piece {
    int64_t begin;
    int64_t origin;
    LineRecord* line;
  };

  Piece& pieceAt(uint32_t at) {
    Piece* found = &pieces_.front();
    for (Piece& p : pieces_)
      if (p.begin <= int64_t(at)) found = &p;
    return *found;
  }

  LineRecord* next_;
  LineRecord* end_;
  Frame& frame_;
  std::vector<Piece> pieces_;
};

// --- Macro expansion -----------------------------------------------------------

std::vector<std::string> splitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      current += c;
      if (c == '\\' && i + 1 < text.size())
        current += text[++i];
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      arguments.push_back(trimmed(current));
      current.clear();
      continue;
    }
    current += c;
  }
  arguments.push_back(trimmed(current));
  return arguments;
}

// The replacement of a function-like macro with every marked parameter
// (`a@`) replaced by its argument.
std::string fillParameters(const Macro& macro, const std::vector<std::string>& arguments) {
  std::vector<std::string> names = parameterNames(macro);
  const std::string& r = macro.replacement;
  std::string out, literal;
  size_t i = 0;
  while (i < r.size()) {
    if (!isNameStartChar(r[i]) || (i > 0 && isNameChar(r[i - 1]))) {
      literal += r[i++];
      continue;
    }
    size_t j = i;
    while (j < r.size() && isNameChar(r[j])) ++j;
    int k = j < r.size() && r[j] == '@' ? indexOf(names, std::string_view(r).substr(i, j - i)) : -1;
    if (k < 0) {
      literal.append(r, i, j - i);
      i = j;
      continue;
    }
    appendJoined(out, literal);
    literal.clear();
    if (size_t(k) < arguments.size()) appendJoined(out, arguments[size_t(k)]);
    i = j + 1;
  }
  appendJoined(out, literal);
  return out;
}

class Expander {
 public:
  // `more`: the lines an argument list may run on into (none: it must close
  // on the text); `kept`: names that are never expanded (the parameters of a
  // definition being read).
  // `made`, when given, is told of each replacement in the text.
  Expander(LineSource* more, const std::vector<std::string>* kept, int depth,
           std::vector<Replacement>* made = nullptr)
      : more_(more), kept_(kept), depth_(depth), made_(made) {}

  // Expands `text` in place; false when an argument list stayed open.
  bool expand(std::string& text, bool& inComment) {
    if (depth_ > kMaxInvocationNesting) raiseError(ERR_NESTED_CALLS);
    bool complete = true;
    TextScanner scanner(text, 0, inComment);
    while (scanner.next()) {
      const TextToken& t = scanner.token();
      if (t.kind != TK_IDENTIFIER || scanner.inComment() || isKept(t.text)) continue;
      const Macro* macro = lookupMacro(t.text);
      if (!macro) continue;
      uint32_t start = t.start, end = t.end;
      if (more_) more_->markPosition(start);
      if (!macro->functionLike) {
        scanner.seek(replace(text, start, end, macro->replacement));
        continue;
      }
      uint32_t open = 0, close = 0;
      switch (findArguments(text, end, open, close)) {
        case Arguments::CLOSED:
          scanner.seek(invoke(text, start, open, close, *macro));
          break;
        case Arguments::OPEN:
          complete = argumentsLeftOpen(start);
          break;
        case Arguments::NONE:
          break;  // the name alone is no invocation
      }
    }
    inComment = scanner.inComment();
    return complete;
  }

 private:
  enum class Arguments { NONE, OPEN, CLOSED };

  bool isKept(const std::string& name) const { return kept_ && indexOf(*kept_, name) >= 0; }

  // Finds the parentheses of the argument list after a function-like
  // macro's name, taking in following lines while it stays open.
  Arguments findArguments(std::string& text, uint32_t nameEnd, uint32_t& open, uint32_t& close) {
    TextScanner scanner(text, nameEnd);
    if (!scanner.next() || !scanner.is('(')) return Arguments::NONE;
    open = scanner.token().start;
    int depth = 1;
    uint32_t lastEnd = scanner.token().end;
    while (true) {
      if (!scanner.next()) {
        if (!more_ || !more_->appendTo(text, lastEnd)) return Arguments::OPEN;
        scanner.seek(lastEnd);
        continue;
      }
      lastEnd = scanner.token().end;
      if (scanner.inCommentText()) continue;
      if (scanner.is('(')) {
        ++depth;
      } else if (scanner.is(')') && --depth == 0) {
        close = scanner.token().start;
        return Arguments::CLOSED;
      }
    }
  }

  // An argument list still open at the end: the end of the source when the
  // following lines were available, else the text is left as it stands.
  bool argumentsLeftOpen(uint32_t nameStart) {
    if (!more_) return false;
    more_->markPosition(nameStart);
    raiseError(ERR_UNEXPECTED_END);
  }

  uint32_t invoke(std::string& text, uint32_t nameStart, uint32_t open, uint32_t close,
                  const Macro& macro) {
    std::string arguments = text.substr(open + 1, close - open - 1);
    bool inComment = false;
    Expander(nullptr, kept_, depth_ + 1).expand(arguments, inComment);
    return replace(text, nameStart, close + 1, fillParameters(macro, splitArguments(arguments)));
  }

  uint32_t replace(std::string& text, uint32_t start, uint32_t end, const std::string& piece) {
    uint32_t resume = spliceText(text, start, end, piece);
    if (more_) more_->replaced(start, end, resume - start);
    if (made_) made_->push_back({start, resume - start, end - start});
    return resume;
  }

  LineSource* more_;
  const std::vector<std::string>* kept_;
  int depth_;
  std::vector<Replacement>* made_;
};

// --- Definitions ---------------------------------------------------------------

// Appends the marker `@` to every parameter name that is not part of a
// longer name.
void markParameters(std::string& text, const std::vector<std::string>& names) {
  for (size_t i = 0; i < text.size();) {
    if (!isNameChar(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && isNameChar(text[j])) ++j;
    if (isNameStartChar(text[i]) && indexOf(names, std::string_view(text).substr(i, j - i)) >= 0)
      text.insert(j++, 1, '@');
    i = j;
  }
}

// A blank followed by the tokens of `text`, kept apart where they would fuse.
std::string joinTokens(const std::string& text) {
  std::string out = " ";
  for (const TextToken& t : readTokens(text))
    appendJoined(out, t.kind == TK_STRING ? '"' + t.text + '"' : t.text);
  return out;
}

std::string buildReplacement(std::string text, const std::vector<std::string>& parameters) {
  bool inComment = false;
  Expander(nullptr, &parameters, 0).expand(text, inComment);
  text = foldConstants(text);
  markParameters(text, parameters);
  return joinTokens(text);
}

// A directive line's tokens after the `#`, up to its end or a `/*`.
struct DirectiveLine {
  std::string text;
  std::vector<TextToken> tokens;  // tokens[0] is the directive's name
  uint32_t nameOffset;

  explicit DirectiveLine(const char* line)
      : text(line), nameOffset(static_cast<uint32_t>(directiveStart(line) + 1)) {
    tokens = readTokens(text, nameOffset);
    if (!tokens.empty()) nameOffset = tokens[0].start;
  }
  std::string_view name() const {
    return !tokens.empty() && tokens[0].kind == TK_IDENTIFIER ? std::string_view(tokens[0].text)
                                                              : std::string_view();
  }
  // Just after the last token.
  uint32_t end() const { return tokens.empty() ? nameOffset : tokens.back().end; }
};

bool opensConditional(std::string_view name) {
  return name == "if" || name == "ifdef" || name == "ifndef";
}

// --- The preprocessor run ----------------------------------------------------------

class Preprocessor {
 public:
  explicit Preprocessor(const std::string& includePath) : includePath_(includePath) {}

  LineRecord* run(LineRecord* first, LineRecord* end) {
    lastPosition = {};
    frames_.push_back({"", first, 0});
    try {
      if (!lookupMacro("C_INTERP")) defineMacro({"C_INTERP", "", "1", 0, false});
      processList(first, end);
    } catch (const ScriptError&) {
      capturePosition();
      throw;
    } catch (const std::bad_alloc&) {
      capturePosition();
      raiseError(ERR_OUT_OF_MEMORY);
    }
    return output_.release();
  }

 private:
  Frame& frame() { return frames_.back(); }

  [[noreturn]] void failAt(int code, uint32_t offset) {
    frame().offset = offset;
    raiseError(code);
  }

  // Notes where the error arose, before the lists being read are freed.
  void capturePosition() {
    if (captured_) return;
    captured_ = true;
    const Frame& inner = frames_.back();
    lastPosition.line = frames_.front().line;
    lastPosition.file = inner.file;
    lastPosition.fileLine = inner.line ? inner.line->number : 0;
    lastPosition.offset = inner.offset;
  }

  void processList(LineRecord* first, LineRecord* end) {
    int openGroups = 0;  // conditional groups whose branch is being processed
    for (LineRecord* line = first; line && line != end;) {
      frame().line = line;
      frame().offset = 0;
      if (directiveStart(line->text) >= 0)
        line = directive(line, end, openGroups);
      else if (holdsTokens(line->text))
        line = copyLine(line, end);
      else
        line = line->next;
    }
  }

  // Copies a line with its macros expanded; returns the line to go on with.
  LineRecord* copyLine(LineRecord* line, LineRecord* end) {
    std::string text = line->text;
    LineSource more(line, end, frame());
    std::vector<Replacement> made;
    Expander(&more, nullptr, 0, &made).expand(text, inComment_);
    LineRecord* copy = appendLine(output_, outputTail_, text);
    noteReplacements(copy, std::move(made));
    copy->number = frames_.size() == 1 ? line->number : 0;
    if (frames_.size() > 1) includedOrigins[copy] = {frame().file, line->number};
    copy->mark = line->mark;
    copy->flags = line->flags;
    return more.following();
  }

  LineRecord* directive(LineRecord* line, LineRecord* end, int& openGroups) {
    DirectiveLine d(line->text);
    std::string_view name = d.name();
    if (name == "define") {
      define(d);
    } else if (name == "include") {
      include(d);
    } else if (name == "undef") {
      undefineMacro(nameOperand(d).text);
    } else if (opensConditional(name) || (name == "elif" && openGroups == 0)) {
      // An #elif without an open group stands for an #if.
      if (!holds(d)) return skipBranch(line, end, openGroups);
      ++openGroups;
    } else if (name == "elif" || name == "else") {
      // The group's taken branch ends here; an #else without a group skips
      // to the next #endif all the same.
      if (openGroups > 0) --openGroups;
      return skipLines(line, end, false)->next;
    } else if (name == "endif") {
      if (openGroups > 0) --openGroups;
    }
    return line->next;
  }

  const TextToken& operand(const DirectiveLine& d) {
    if (d.tokens.size() < 2) failAt(ERR_SYNTAX, d.end());
    return d.tokens[1];
  }

  const TextToken& nameOperand(const DirectiveLine& d) {
    const TextToken& t = operand(d);
    if (t.kind != TK_IDENTIFIER) failAt(ERR_SYNTAX, t.start);
    return t;
  }

  // The condition of #if, #elif, #ifdef or #ifndef.
  bool holds(const DirectiveLine& d) {
    std::string_view name = d.name();
    if (name == "ifdef") return lookupMacro(nameOperand(d).text) != nullptr;
    if (name == "ifndef") return lookupMacro(nameOperand(d).text) == nullptr;
    const TextToken& t = operand(d);
    if (t.kind == TK_IDENTIFIER) {
      const Macro* macro = lookupMacro(t.text);
      return macro && startsWithNonZero(macro->replacement);
    }
    return startsWithNonZero(t.text);
  }

  // Skips a branch whose condition failed, up to the branch that is taken
  // (after #else or an #elif that holds) or past the group's #endif.
  LineRecord* skipBranch(LineRecord* opener, LineRecord* end, int& openGroups) {
    for (LineRecord* at = opener;;) {
      at = skipLines(at, end, true);
      DirectiveLine d(at->text);
      if (d.name() == "endif") return at->next;
      if (d.name() == "elif") {
        frame().line = at;
        if (!holds(d)) continue;
      }
      ++openGroups;
      return at->next;
    }
  }

  // The group's next #endif after `from` (or, with `atElse`, its next #else
  // or #elif); nested groups are passed over.  Error 30 at the end of the list.
  LineRecord* skipLines(LineRecord* from, LineRecord* end, bool atElse) {
    int depth = 0;
    for (LineRecord* line = from->next; line && line != end; line = line->next) {
      if (directiveStart(line->text) < 0) continue;
      DirectiveLine d(line->text);
      std::string_view name = d.name();
      if (opensConditional(name)) {
        ++depth;
      } else if (name == "endif") {
        if (depth-- == 0) return line;
      } else if (atElse && depth == 0 && (name == "else" || name == "elif")) {
        return line;
      }
    }
    frame().line = from;
    failAt(ERR_UNEXPECTED_END, DirectiveLine(from->text).nameOffset);
  }

  void define(const DirectiveLine& d) {
    const TextToken& nameToken = nameOperand(d);
    Macro macro;
    macro.name = nameToken.text;
    std::vector<std::string> parameters;
    uint32_t restStart = nameToken.end;
    if (restStart < d.text.size() && d.text[restStart] == '(')
      restStart = readParameters(d, macro, parameters);
    uint32_t restEnd = std::max(d.end(), restStart);
    std::string rest = d.text.substr(restStart, restEnd - restStart);
    macro.replacement = holdsTokens(rest.c_str()) ? buildReplacement(rest, parameters) : "1";
    defineMacro(std::move(macro));
  }

  // Reads `(a, b)` after a macro's name; returns the offset after the `)`.
  uint32_t readParameters(const DirectiveLine& d, Macro& macro, std::vector<std::string>& names) {
    const std::vector<TextToken>& t = d.tokens;
    size_t i = 3;  // t[2] is the `(`
    auto failHere = [&]() { failAt(ERR_SYNTAX, i < t.size() ? t[i].start : d.end()); };
    bool closed = i < t.size() && isDelimiter(t[i], ')');
    while (!closed) {
      if (i >= t.size() || t[i].kind != TK_IDENTIFIER) failHere();
      names.push_back(t[i++].text);
      if (i < t.size() && isDelimiter(t[i], ')')) break;
      if (i >= t.size() || !isDelimiter(t[i], ',')) failHere();
      ++i;
    }
    macro.functionLike = true;
    macro.parameterCount = static_cast<int>(names.size());
    for (const std::string& name : names)
      macro.parameters += (macro.parameters.empty() ? "" : ",") + name + "@";
    return t[i].end;
  }

  void include(const DirectiveLine& d) {
    if (d.tokens.size() < 2) failAt(ERR_QUOTE_EXPECTED, d.end());
    const TextToken& t = d.tokens[1];
    frame().offset = t.start;
    if (t.kind == TK_STRING) {
      // The scanner ends an unclosed string at the line's end.
      if (t.end - t.start != t.text.size() + 2) failAt(ERR_QUOTE_EXPECTED, t.start);
      includeFile(t.text);
    } else if (t.kind == TK_OPERATOR && t.value == OP_LT) {
      size_t close = d.text.find('>', t.end);
      if (close == std::string::npos) failAt(ERR_SYNTAX, t.start);
      includeFile(includePath_ + d.text.substr(t.end, close - t.end));
    } else {
      failAt(ERR_QUOTE_EXPECTED, t.start);
    }
  }

  void includeFile(const std::string& name) {
    if (includedFiles.count(name)) return;
    for (size_t i = 1; i < frames_.size(); ++i) {
      if (frames_[i].file == name) {
        errListPrintf("Header file %s includes itself", name.c_str());
        raiseError(ERR_FILE_IO);
      }
    }
    if (frames_.size() > size_t(kMaxIncludeDepth)) {
      errListPrintf("Header files nested more than %d deep at %s", kMaxIncludeDepth, name.c_str());
      raiseError(ERR_FILE_IO);
    }
    OwnedLines lines;
    if (int code = readHeaderFile(name, lines)) {
      errListPrintf("Cannot open header file %s", name.c_str());
      raiseError(code);
    }
    frames_.push_back({name, lines.get(), 0});
    try {
      processList(lines.get(), nullptr);
    } catch (...) {
      capturePosition();
      throw;
    }
    frames_.pop_back();
    includedFiles.insert(name);
  }

  // Reads a file into `lines`, numbered from 1; 0, or the error code.
  // A change made after the stamp is taken is seen by the next run.
  static int readHeaderFile(const std::string& name, OwnedLines& lines) {
    headerStamps.push_back(stampOf(name.c_str()));
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) return ERR_FILE_IO;
    std::string text;
    LineRecord* tail = nullptr;
    int32_t number = 0;
    while (std::getline(in, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      appendLine(lines, tail, text)->number = ++number;
    }
    return in.bad() ? ERR_FILE_IO : 0;
  }

  std::string includePath_;
  std::vector<Frame> frames_;
  OwnedLines output_;
  LineRecord* outputTail_ = nullptr;
  bool inComment_ = false;  // the output so far ends inside a block comment
  bool captured_ = false;
};

}  // namespace

// --- The macro table ---------------------------------------------------------------

const Macro* lookupMacro(std::string_view name) {
  auto it = macroTable.find(name);
  return it == macroTable.end() ? nullptr : &it->second;
}

void defineMacro(Macro macro) {
  std::string key = macro.name;
  macroTable.insert_or_assign(std::move(key), std::move(macro));
}

void undefineMacro(std::string_view name) {
  auto it = macroTable.find(name);
  if (it != macroTable.end()) macroTable.erase(it);
}

void releaseMacros() {
  macroTable.clear();
  includedFiles.clear();
  headerStamps.clear();
}

bool includedFilesChanged() {
  return std::any_of(headerStamps.begin(), headerStamps.end(), [](const DiskStamp& read) {
    return !sameOnDisk(read, stampOf(read.path.c_str()));
  });
}

// --- Entries -----------------------------------------------------------------------

const PreprocessorPosition& preprocessorPosition() { return lastPosition; }

PreprocessorPosition preprocessedOrigin(const LineRecord* line) {
  PreprocessorPosition origin;
  origin.line = const_cast<LineRecord*>(line);
  auto it = includedOrigins.find(line);
  if (it != includedOrigins.end()) {
    origin.file = it->second.first;
    origin.fileLine = it->second.second;
  } else {
    origin.fileLine = line ? line->number : 0;
  }
  return origin;
}

uint32_t sourceOffset(const LineRecord* preprocessedLine, uint32_t offset) {
  auto it = lineReplacements.find(preprocessedLine);
  if (it == lineReplacements.end()) return offset;
  int64_t growth = 0;  // how much longer the text before `offset` became
  for (const Replacement& r : it->second) {
    if (offset < r.start) break;
    // Inside an expansion: the invocation's start as written.
    if (offset < r.start + r.length) return static_cast<uint32_t>(r.start - growth);
    growth += int64_t(r.length) - int64_t(r.replacedLength);
  }
  return static_cast<uint32_t>(std::max<int64_t>(0, offset - growth));
}

LineRecord* preprocessSource(LineRecord* first, LineRecord* end, const std::string& includePath) {
  LexerGuard guard;
  includedOrigins.clear();
  lineReplacements.clear();
  return Preprocessor(includePath).run(first, end);
}

int preprocess(Message& message, LineRecord* sourceHead, LineRecord*& outputHead,
               const Settings& settings) {
  LineRecord* first = sourceHead ? sourceHead->next : nullptr;
  LineRecord* end = lastLine(sourceHead);
  if (!first || first == end) {
    setMessage(message, "null list pointer");
    return -1;
  }
  LineRecord* lines = preprocessSource(first, end, settings.include_path);
  if (!outputHead) {
    outputHead = lines;
  } else if (lines) {
    LineRecord* last = lastLine(outputHead);
    last->next = lines;
    lines->prev = last;
  }
  return 0;
}

bool expandMacros(LineRecord* line) {
  if (!line || !line->text) return true;
  LexerGuard guard;
  try {
    std::string text = line->text;
    bool inComment = false;
    std::vector<Replacement> made;
    bool complete = Expander(nullptr, nullptr, 0, &made).expand(text, inComment);
    char* copy = allocText(text.data(), text.size());
    if (!copy) raiseError(ERR_OUT_OF_MEMORY);
    freeText(line->text);
    line->text = copy;
    noteReplacements(line, std::move(made));
    return complete;
  } catch (const std::bad_alloc&) {
    raiseError(ERR_OUT_OF_MEMORY);
  }
}

}  // namespace kurvo
