/*
 * Turns source text into a line list, runs it through the interpreter and reads the globals back
 * from the interpreter's own table. The two run functions own the lists they build and free them
 * before returning, so results are taken afterwards through globalValue.
 */
#include "support/script_runner.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/preprocessor.h"
#include "script/values.h"
#include "text/linelist.h"

namespace kurvo::test {

LineRecord* linesFromText(const std::string& source) {
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  Message m;
  std::istringstream in(source);
  std::string line;
  while (std::getline(in, line)) insertLine(cursor, head, line.c_str(), m, true);
  renumberFrom(head, nullptr);
  return head;
}

std::string textOfLines(const LineRecord* first) {
  std::string text;
  for (const LineRecord* l = first; l; l = l->next) text += std::string(l->text) + "\n";
  return text;
}

int runScriptText(const std::string& source) {
  LineRecord* head = linesFromText(source);
  int code = runEncoded(head);
  freeLines(head);
  return code;
}

int runPreprocessedText(const std::string& source, const std::string& includePath) {
  LineRecord* head = linesFromText(source);
  LineRecord* preprocessed = nullptr;
  int code = 0;
  try {
    preprocessed = preprocessSource(head, nullptr, includePath);
  } catch (const ScriptError& e) {
    // When preprocessing throws, `preprocessed` is still null and the error code keeps the run
    // below from starting.
    code = e.code();
  }
  if (code == 0) code = runEncoded(preprocessed);
  freeLines(preprocessed);
  freeLines(head);
  return code;
}

double globalValue(const std::string& name, int element) {
  ValueDescriptor* d = variables.globals.find(nameHash(name));
  // NaN equals nothing, itself included, so an equality check on a missing global fails.
  if (!d) return NAN;
  ValueCell cell;
  // An array's own element 0 is a pointer to the descriptor that holds the elements, hence the
  // second load for `element`.
  TypeCode t = loadElement(cell, d, 0);
  if (element >= 0) {
    if (t != TYPE_POINTER || !cell.target) return NAN;
    d = cell.target;
    t = loadElement(cell, d, element);
  }
  switch (t) {
    case TYPE_CHAR:
      return cell.c;
    case TYPE_INT:
      return cell.i;
    case TYPE_FLOAT:
      return cell.f;
    case TYPE_DOUBLE:
      return cell.d;
    default:
      return NAN;
  }
}

}  // namespace kurvo::test
