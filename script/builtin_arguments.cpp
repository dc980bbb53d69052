#include "script/builtin_arguments.h"

#include "script/builtins.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// What the built-in being called reads.
struct Reading {
  const ArgumentList* list = nullptr;  // null: the tokens
  int stop = -1;                       // the stop read or put back last; -1: the name
  bool putBack = false;
};
Reading reading;

int delimiterAt(uint32_t index) {
  const DecodedToken& t = decodedProgram().tokens[index];
  return t.kind == TK_DELIMITER ? t.value : -1;
}

bool is(const ArgumentStop& s, char c) { return s.delimiter == static_cast<unsigned char>(c); }

// The stop the next read meets; null past the list's `)`.
const ArgumentStop* nextStop(int& index) {
  index = reading.putBack ? reading.stop : reading.stop + 1;
  const std::vector<ArgumentStop>& stops = reading.list->stops();
  return index < static_cast<int>(stops.size()) ? &stops[index] : nullptr;
}

void standAt(const ArgumentList& list, int index, bool putBack) {
  reading.stop = index;
  reading.putBack = putBack;
  const ArgumentStop& s = list.stops()[index];
  at(putBack ? s.at : s.after);
}
void standAt(int index, bool putBack) { standAt(*reading.list, index, putBack); }

// From here on the built-in reads the tokens, with the reader where it
// stands in the list.
void release() {
  const ArgumentList* list = reading.list;
  reading.list = nullptr;
  if (reading.stop < 0)
    placeReader({list->name(), false});
  else
    placeReader({list->stops()[reading.stop].token, reading.putBack});
}

// An argument evaluated for the built-in: with no list read meanwhile, as
// calls inside it read their own.
class Suspended {
 public:
  Suspended() : saved_(reading) { reading.list = nullptr; }
  // Field by field: a copy of the whole record, read back at once, would
  // stall on its overlapping stores.
  ~Suspended() {
    reading.list = saved_.list;
    reading.stop = saved_.stop;
    reading.putBack = saved_.putBack;
  }
  Suspended(const Suspended&) = delete;
  Suspended& operator=(const Suspended&) = delete;

 private:
  Reading saved_;
};

TypeCode evaluateArgument(int index, ValueCell& cell) {
  const ArgumentList* list = reading.list;
  TypeCode t;
  {
    Suspended suspended;
    t = list->argument(list->stops()[index].argument).evalWhole(cell);
  }
  if (earlyEnd) {
    // Pointer arithmetic ended it before its `,` or `)`: the built-in reads
    // on from the operator where it ended.
    uint32_t token = earlyEnd->token;
    earlyEnd = nullptr;
    reading.list = nullptr;
    placeReader({token, true});
    return t;
  }
  standAt(*list, index + 1, true);
  return t;
}

// The argument starting at stop `index` is a variable's name alone.
bool isVariableAlone(const ArgumentList& list, int index) {
  const ArgumentStop& first = list.stops()[index];
  const DecodedToken& t = decodedProgram().tokens[first.token];
  return (t.kind == TK_GLOBAL || t.kind == TK_LOCAL) &&
         list.stops()[index + 1].token == first.token + 1;
}

}  // namespace

ArgumentList::ArgumentList(uint32_t name, uint32_t open, const std::vector<ArgumentPart>& arguments)
    : name_(name), nameAfter_(siteAfter(name)) {
  auto stop = [this](uint32_t token, int argument) {
    stops_.push_back({token, argument, delimiterAt(token), siteAt(token), siteAfter(token)});
  };
  stop(open, -1);
  for (const ArgumentPart& a : arguments) {
    stop(a.first, static_cast<int>(expressions_.size()));
    stop(a.close, -1);
    expressions_.push_back(a.expr);
  }
  if (arguments.empty()) stop(open + 1, -1);  // the `)`
}

CompiledArgumentsScope::CompiledArgumentsScope(const ArgumentList& list)
    : saved_{reading.list, reading.stop, reading.putBack} {
  reading = {&list, -1, false};
  at(list.nameAfter());
}

CompiledArgumentsScope::~CompiledArgumentsScope() {
  reading = {saved_.list, saved_.stop, saved_.putBack};
}

// --- The reading primitives of built-ins -------------------------------------------

void expectDelimiter(char c, int error) {
  if (reading.list) {
    int index;
    const ArgumentStop* s = nextStop(index);
    if (s && s->argument < 0) {
      standAt(index, false);
      if (!is(*s, c)) raiseError(error);
      return;
    }
    release();
  }
  nextToken();
  if (!isDelimiterToken(c)) raiseError(error);
}

bool acceptDelimiter(char c) {
  if (reading.list) {
    int index;
    const ArgumentStop* s = nextStop(index);
    if (s && !is(*s, c)) {
      standAt(index, true);
      return false;
    }
    if (s && s->argument < 0) {
      standAt(index, false);
      return true;
    }
    release();
  }
  nextToken();
  if (isDelimiterToken(c)) return true;
  putBack();
  return false;
}

int nextDelimiter() {
  if (reading.list) {
    int index;
    const ArgumentStop* s = nextStop(index);
    if (s && s->argument < 0) {
      standAt(index, false);
      return s->delimiter;
    }
    release();
  }
  nextToken();
  return lexer.tokenKind == TK_DELIMITER ? lexer.tokenValue : 0;
}

TypeCode evalArgument(ValueCell& cell) {
  if (reading.list) {
    int index;
    const ArgumentStop* s = nextStop(index);
    if (s && s->argument >= 0) return evaluateArgument(index, cell);
    release();
  }
  return evalExpression(cell);
}

TypeCode evalVariableArgument(ValueCell& cell, int error) {
  if (reading.list) {
    int index;
    const ArgumentStop* s = nextStop(index);
    if (s && s->argument >= 0 && isVariableAlone(*reading.list, index)) {
      TypeCode t = evaluateArgument(index, cell);
      at(s->after);  // the reader has read the name alone
      return t;
    }
    release();
  }
  nextToken();
  if (lexer.tokenKind != TK_GLOBAL && lexer.tokenKind != TK_LOCAL) raiseError(error);
  return readVariable(lexer.tokenValue, lexer.tokenKind, cell);
}

void readArgumentTokens() {
  if (reading.list) release();
}

}  // namespace kurvo
