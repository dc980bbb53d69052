// The incremental update: after an edit of the parsed buffer, patch the
// preprocessed source and the encoded program instead of parsing again, or
// give up so that the next run parses everything.
#include <cstring>
#include <string>

#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/preprocessor.h"
#include "script/runner.h"

namespace kurvo {

namespace {

bool isDirectiveLine(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '#';
}

// Block-comment openers minus closers in a text.
int commentBalance(const char* text) {
  int balance = 0;
  for (const char* p = text; p[0] && p[1]; ++p) {
    if (p[0] == '/' && p[1] == '*') {
      ++balance;
      ++p;
    } else if (p[0] == '*' && p[1] == '/') {
      --balance;
      ++p;
    }
  }
  return balance;
}

// The encoding of one line on its own.
std::string encodeAlone(const char* text, bool& hasTokens) {
  // A temporary record without neighbours, so the lexer sees this line alone. Since it dies on
  // return, the reader's position and comment state are saved here and put back before the
  // function ends.
  LineRecord alone{const_cast<char*>(text), nullptr, nullptr, 0, 0, 0, 0};
  SavedPosition saved = savePosition();
  bool inComment = lexer.inComment;
  startReader(&alone);
  lexer.inComment = false;
  std::string buffer;
  encodeLine(buffer, false);
  hasTokens = !buffer.empty() && buffer.find_first_not_of(' ') != std::string::npos;
  lexer.inComment = inComment;
  restorePosition(saved);
  return buffer;
}

// Null is an ordinary result for the encoded program, where insertLines leaves out lines without
// tokens.
LineRecord* lineNumbered(LineRecord* head, int32_t number) {
  for (LineRecord* l = head; l; l = l->next)
    if (l->number == number) return l;
  return nullptr;
}

// The last line numbered below `number`, or null.
LineRecord* lineBefore(LineRecord* head, int32_t number) {
  LineRecord* before = nullptr;
  for (LineRecord* l = head; l && l->number < number; l = l->next) before = l;
  return before;
}

bool replaceText(LineRecord* line, const std::string& text) {
  // Allocated before the old text is freed, so a failure leaves the line as it was.
  char* copy = allocText(text.c_str(), text.size());
  if (!copy) return false;
  freeText(line->text);
  line->text = copy;
  return true;
}

void shiftNumbers(LineRecord* head, int32_t from, int32_t delta) {
  for (LineRecord* l = head; l; l = l->next)
    if (l->number >= from) l->number += delta;
}

// Thrown when an edit cannot be patched. updateAfterEdit stores `level` in
// `runnerState.resetLevel`, and while that is not 0 later edits are not patched either.
struct GiveUp {
  uint8_t level;
};

void requireNoDirective(const char* text, uint8_t level) {
  if (isDirectiveLine(text)) throw GiveUp{level};
}

// Inserts `text` as line `number` after `before` (or first) in `head`.
void insertNumbered(LineRecord*& head, LineRecord* before, const char* text, int32_t number,
                    uint8_t mark) {
  Message message;
  LineRecord* cursor = before ? before : head;
  bool after = before != nullptr;
  if (!head) after = true;
  if (insertLine(cursor, head, text, message, after) != 0) throw std::bad_alloc();
  cursor->number = number;
  cursor->mark = mark;
}

void changeLine(LineRecord* line, const char* oldText) {
  requireNoDirective(oldText, 1);
  requireNoDirective(line->text, 3);
  bool hasTokens;
  std::string encoded = encodeAlone(line->text, hasTokens);
  if (commentBalance(oldText) != commentBalance(line->text) && hasTokens) throw GiveUp{1};
  LineRecord* pre = lineNumbered(runnerState.preprocessed, line->number);
  LineRecord* enc = lineNumbered(interpreter.program, line->number);
  // A line that had no encoding gets none here; parse again instead of
  // silently leaving its new statements out.
  if (!pre || (!enc && hasTokens)) throw GiveUp{1};
  if (!replaceText(pre, line->text)) throw std::bad_alloc();
  if (!expandMacros(pre)) throw GiveUp{1};
  if (enc) {
    // The first encoding, of the raw text, served the checks above; the stored one must come from
    // `pre`, whose macros are now expanded.
    encoded = encodeAlone(pre->text, hasTokens);
    if (!replaceText(enc, encoded)) throw std::bad_alloc();
  }
}

// The number of lines inserted or deleted; gives up on a directive or a
// comment marker among them.
int32_t checkedLineCount(LineRecord* first, LineRecord* last) {
  int32_t count = 0;
  for (LineRecord* l = first; l; l = l->next) {
    requireNoDirective(l->text, 3);
    if (commentBalance(l->text) != 0) throw GiveUp{1};
    ++count;
    if (l == last) break;
  }
  return count;
}

void insertLines(LineRecord* first, LineRecord* last) {
  int32_t from = first->number;
  int32_t count = checkedLineCount(first, last);
  shiftNumbers(runnerState.preprocessed, from, count);
  shiftNumbers(interpreter.program, from, count);
  for (LineRecord* l = first; l; l = l->next) {
    insertNumbered(runnerState.preprocessed, lineBefore(runnerState.preprocessed, l->number),
                   l->text, l->number, l->mark);
    LineRecord* pre = lineNumbered(runnerState.preprocessed, l->number);
    if (!expandMacros(pre)) throw GiveUp{1};
    bool hasTokens;
    std::string encoded = encodeAlone(pre->text, hasTokens);
    if (hasTokens)
      insertNumbered(interpreter.program, lineBefore(interpreter.program, l->number),
                     encoded.c_str(), l->number, l->mark);
    if (l == last) break;
  }
}

void removeNumbered(LineRecord*& head, int32_t number) {
  Message message;
  LineRecord* l = lineNumbered(head, number);
  if (l) removeLine(l, head, message);
}

void deleteLines(LineRecord* first, LineRecord* last) {
  int32_t count = checkedLineCount(first, last);
  int32_t from = first->number;
  for (int32_t n = from; n < from + count; ++n) {
    removeNumbered(runnerState.preprocessed, n);
    removeNumbered(interpreter.program, n);
  }
  shiftNumbers(runnerState.preprocessed, from + count, -count);
  shiftNumbers(interpreter.program, from + count, -count);
}

void changeRange(const EditReport& which) {
  LineRecord* old = which.oldLines;
  for (LineRecord* l = which.first; l; l = l->next) {
    // Old and new lines are paired in order; running out of old ones means the pairing does not
    // hold.
    if (!old) throw GiveUp{1};
    changeLine(l, old->text);
    old = old->next;
    if (l == which.last) break;
  }
}

}  // namespace

int updateAfterEdit(FileRecord* sourceFile, std::string& message, const EditReport& which) {
  // The program being executed (at a breakpoint) is never patched.
  if (isRunning()) {
    // Set only from 0, so a level already asked for is kept.
    if (runnerState.resetLevel == 0) runnerState.resetLevel = 1;
    return 0;
  }
  // Patching needs both lists and the same parsed buffer they were built from; otherwise the edit
  // only marks the program for a full parse.
  bool kept = runnerState.resetLevel == 0 && sourceFile &&
              sourceFile->lines == runnerState.lastParsedLines &&
              (sourceFile->bufferFlags & BUFFER_PARSED) && runnerState.preprocessed &&
              interpreter.program;
  if (!kept || !which.first) {
    if (runnerState.resetLevel == 0) runnerState.resetLevel = 1;
    return 0;
  }
  try {
    switch (which.kind) {
      case EDIT_CHANGED:
        changeLine(which.first, which.oldText ? which.oldText : "");
        break;
      case EDIT_INSERTED:
        insertLines(which.first, which.last);
        break;
      case EDIT_DELETED:
        deleteLines(which.first, which.last);
        break;
      case EDIT_RANGE:
        changeRange(which);
        break;
    }
  } catch (const GiveUp& g) {
    // Giving up is not a failure for the caller: 0 is returned, as after a successful patch, and
    // lists patched halfway are covered by the level just set.
    runnerState.resetLevel = g.level;
  } catch (const ScriptError&) {  // memory ran out expanding macros
    runnerState.resetLevel = 1;
    message = "out of mem";
    return -1;
  } catch (const std::bad_alloc&) {
    runnerState.resetLevel = 1;
    message = "out of mem";
    return -1;
  }
  return 0;
}

}  // namespace kurvo
