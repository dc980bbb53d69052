#include "support/script_runner.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "editor/core/linelist.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/values.h"

namespace kurvo::test {

LineRecord* scriptLines(const std::string& source) {
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  Message m;
  std::istringstream in(source);
  std::string line;
  while (std::getline(in, line)) insertLine(cursor, head, line.c_str(), m, true);
  renumberFrom(head, nullptr);
  return head;
}

int runScriptText(const std::string& source) {
  LineRecord* head = scriptLines(source);
  int code = runEncoded(head);
  freeLines(head);
  return code;
}

double globalValue(const std::string& name, int element) {
  ValueDescriptor* d = vars.globals.find(nameHash(name));
  if (!d) return NAN;
  ValueCell cell;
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
