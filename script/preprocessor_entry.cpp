/*
 * Copies a script's lines, text unchanged, into a new list with the same numbers and marks, so
 * that a copied line is its own origin; macros are neither stored nor expanded here.
 */
#include "script/preprocessor_entry.h"

#include <cstring>

#include "script/errors.h"

namespace kurvo {

// Until directives are handled the preprocessed source is a copy of the
// script's lines.
LineRecord* preprocessSource(LineRecord* bufferTop, const Settings&) {
  if (!bufferTop || !bufferTop->next) return nullptr;
  LineRecord* head = nullptr;
  LineRecord* tail = nullptr;
  Message message;
  for (LineRecord* l = bufferTop->next; l; l = l->next) {
    if (!l->next && std::strcmp(l->text, kEndMarker) == 0) break;
    if (insertLine(tail, head, l->text, message, true) != 0) {
      // The partial copy is reachable only from here, so it is freed before the error leaves the
      // function.
      freeLines(head);
      raiseError(ERR_OUT_OF_MEMORY);
    }
    tail->number = l->number;
    tail->mark = l->mark;
  }
  return head;
}

PreprocessorPosition preprocessorErrorPosition() { return {}; }

PreprocessorPosition preprocessedOrigin(LineRecord* line) {
  PreprocessorPosition p;
  p.line = line;
  p.fileLine = line ? line->number : 0;
  return p;
}

void discardMacros() {}

bool expandMacrosInLine(LineRecord*) { return true; }

}  // namespace kurvo
