/*
 * Prepares an encoded program for running and carries out its declarations. The pass walks the
 * tokens once: at depth 0 it hands over to the code for globals and functions, and inside a body
 * it rewrites variable entries in place and turns strings into hidden globals. The shared prescan
 * list decides what is local; parameters and local declarations fill it, and the body's closing
 * brace empties it. Declaring a variable goes in a fixed order: storage, array suffix,
 * initialiser. The functions pass work on through the lexer's current token, so which token is
 * current on entry and return matters.
 */
#include "script/declarations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// Names of the parameters and locals of the function body being scanned.
std::vector<int32_t> prescan;

inline bool isNameToken() {
  return lexer.tokenKind == TK_VARIABLE || lexer.tokenKind == TK_GLOBAL ||
         lexer.tokenKind == TK_LOCAL;
}

// Rewrites the letter of the identifier entry just read.
void setEntryLetter(char letter) {
  lexer.backLine->text[lexer.entryPos] = letter;
  lexer.tokenKind = letter == ENTRY_LOCAL ? TK_LOCAL : TK_GLOBAL;
}

// The list grows as the pass moves on, so a name used above its local declaration resolves to a
// global, and one declared in an inner block stays local until the function's closing brace.
void resolveVariable() {
  bool local = std::find(prescan.begin(), prescan.end(), lexer.tokenValue) != prescan.end();
  setEntryLetter(local ? ENTRY_LOCAL : ENTRY_GLOBAL);
}

ValueDescriptor makeDescriptor(TypeCode type, int32_t name, int32_t count, int16_t columns) {
  ValueDescriptor d{};
  d.name = name;
  d.type = type;
  d.count = count;
  d.size = elementSize(type);
  d.columns = columns;
  return d;
}

// A string constant becomes a hidden global whose target holds the text.
void makeHiddenString() {
  char name[32];
  std::snprintf(name, sizeof name, "%d#$%d", variables.stringCounter + 1, variables.stringCounter);
  ++variables.stringCounter;
  int32_t hash = nameHash(name);

  const std::string& text = lexer.tokenText;
  // The count has room for the terminator, so "abc" gets 4 elements, but only the 3 characters are
  // copied: the last element keeps what newBlock left there.
  ValueDescriptor chars = makeDescriptor(TYPE_CHAR, 0, int32_t(text.size() + 1), 1);
  attachBlock(chars, variables.strings.newBlock(TYPE_CHAR, chars.count));
  std::memcpy(chars.block->data, text.data(), text.size());
  ValueDescriptor* target = variables.strings.newDescriptor(chars);
  // Tells the next pass to go on counting, since restarting at 1 would repeat names that are still
  // in use.
  variables.stringsEmpty = false;

  ValueDescriptor* global =
      new (std::nothrow) ValueDescriptor(scalarDescriptor(TYPE_POINTER, hash));
  if (!global) raiseError(ERR_OUT_OF_MEMORY);
  global->cell.target = target;
  try {
    variables.globals.insert(hash, global);
  } catch (...) {
    delete global;
    throw;
  }
  // Overwrite the string entry in place with the global's entry.
  char* t = lexer.backLine->text;
  uint32_t start = lexer.backPos;
  // A global's entry is the letter and four hash bytes, lowest byte first. A string entry from 10
  // to 20 becomes that entry in 10 to 14 and blanks in 15 to 19, and reading goes on at 20.
  uint32_t end = std::max<uint32_t>(lexer.pos, start + 5);
  t[start] = ENTRY_GLOBAL;
  uint32_t h = static_cast<uint32_t>(hash);
  for (int i = 0; i < 4; ++i) t[start + 1 + i] = static_cast<char>((h >> (8 * i)) & 0xFFu);
  for (uint32_t i = start + 5; i < end; ++i) t[i] = ' ';
  lexer.pos = end;
}

// `type {&|*} name ...` inside a body: names become locals.
void prescanLocalDeclaration() {
  nextToken();
  while (true) {
    while (isDelimiterToken('&') || isDelimiterToken('*')) nextToken();
    if (!isNameToken()) return;
    setEntryLetter(ENTRY_LOCAL);
    // The name is listed before its initialiser is read, so in `int x = x` both are the local.
    prescan.push_back(lexer.tokenValue);
    // The rest of the declarator: dimensions and initialiser.
    int depth = 0;
    // One depth counts all three bracket kinds, so that a comma inside them does not end the
    // declarator: in `int a[2] = {1, 2}, b;` the first comma is at depth 1 and only the second
    // leads on to `b`.
    while (true) {
      nextToken();
      if (atEndOfSource()) return;
      if (lexer.tokenKind == TK_VARIABLE) resolveVariable();
      if (lexer.tokenKind == TK_STRING) makeHiddenString();
      if (isDelimiterToken('(') || isDelimiterToken('[') || isBraceToken('{')) ++depth;
      if (isDelimiterToken(')') || isDelimiterToken(']') || isBraceToken('}')) --depth;
      if (depth <= 0 && isDelimiterToken(';')) return;
      if (depth == 0 && isDelimiterToken(',')) break;
    }
    nextToken();
  }
}

// Whether the type token just read starts a local declaration.
bool startsLocalDeclaration() {
  // Tells `int x` from a cast such as `(int)x`, where `)` follows the type. The lookahead replaces
  // the current token, so its kind, text and value are put back by hand along with the position.
  SavedPosition here = savePosition();
  std::string text = lexer.tokenText;
  int32_t value = lexer.tokenValue;
  do {
    nextToken();
  } while (isDelimiterToken('&') || isDelimiterToken('*'));
  bool declaration = isNameToken();
  restorePosition(here);
  lexer.tokenKind = TK_TYPE;
  lexer.tokenText = text;
  lexer.tokenValue = value;
  return declaration;
}

// `&` takes one away, so `**` gives 2, `*&` gives 0 and a lone `&` gives -1; callers test for more
// than 0 and treat the rest as no pointer. The token after the signs is left current.
int countStars() {
  int stars = 0;
  while (isDelimiterToken('&') || isDelimiterToken('*')) {
    stars += isDelimiterToken('&') ? -1 : 1;
    nextToken();
  }
  return stars;
}

// Skips from `(` to its matching `)`; returns after reading the `)`.
void skipParameterList() {
  int depth = 0;
  do {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (isDelimiterToken('(')) ++depth;
    if (isDelimiterToken(')')) --depth;
  } while (depth > 0);
}

// Type, signs, name and brackets may each be missing, so `f(int)` and `f(x)` both pass. Names go
// into prescan for the body that follows; dimensions are skipped without being evaluated. Ends
// with the closing `)` current.
void registerParameters() {
  nextToken();  // (
  nextToken();
  while (!isDelimiterToken(')')) {
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (lexer.tokenKind == TK_TYPE) nextToken();
    while (isDelimiterToken('*') || isDelimiterToken('&')) nextToken();
    if (isNameToken()) {
      setEntryLetter(ENTRY_LOCAL);
      prescan.push_back(lexer.tokenValue);
      nextToken();
    }
    while (isDelimiterToken('[')) {
      do {
        nextToken();
        if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
      } while (!isDelimiterToken(']'));
      nextToken();
    }
    if (isDelimiterToken(',')) {
      nextToken();
    } else if (!isDelimiterToken(')')) {
      raiseError(ERR_SYNTAX);
    }
  }
}

// A function header at depth 0; the name token is current.
void declareFunction(TypeCode baseType, int stars) {
  int32_t hash = lexer.tokenValue;
  LineRecord* definition = lexer.backLine;
  uint32_t definitionPos = lexer.backPos;
  SavedPosition afterName = savePosition();
  skipParameterList();
  nextToken();
  if (isDelimiterToken(';')) return;  // a prototype declares nothing
  restorePosition(afterName);

  FunctionRecord* f = variables.functions.find(hash);
  if (!f) {
    f = new (std::nothrow) FunctionRecord{};
    if (!f) raiseError(ERR_OUT_OF_MEMORY);
    f->name = hash;
    try {
      variables.functions.insert(hash, f);
    } catch (...) {
      delete f;
      throw;
    }
  }
  f->definitionLine = definition;
  f->definitionPos = definitionPos;
  f->returnType = stars > 0 ? TYPE_POINTER : baseType;
  prescan.clear();
  registerParameters();
  do {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
  } while (!isBraceToken('{'));
  // The brace goes back for declarationPass to read, which raises the depth to 1; otherwise the
  // body would be taken for declarations at depth 0.
  putBack();
}

// Where the anonymous descriptors and blocks of a declaration live: a
// global's in the run allocations, a local's in the local list, where they
// go with the activation or block that declared it.
struct Storage {
  bool local;
  ValueDescriptor* keep(const ValueDescriptor& d) const {
    return local ? variables.locals.pushOwner(d) : variables.allocations.newDescriptor(d);
  }
};

// A pointer to a chain of `stars` anonymous targets, innermost of `base`.
ValueDescriptor* pointerChain(Storage storage, TypeCode base, int32_t name, int stars) {
  // The variable itself is the first star, so the loop makes one pointer fewer: `int ***p` gets an
  // int and two pointers here. Expects at least one star.
  ValueDescriptor* inner = storage.keep(makeDescriptor(base, name, 1, 1));
  for (int level = 1; level < stars; ++level) {
    ValueDescriptor outer = scalarDescriptor(TYPE_POINTER, 0);
    outer.cell.target = inner;
    inner = storage.keep(outer);
  }
  return inner;
}

// Storage of a new or re-declared variable, before any array suffix.
void giveStorage(Storage storage, ValueDescriptor& d, TypeCode base, int32_t name, int stars) {
  if (stars > 0) {
    d = scalarDescriptor(TYPE_POINTER, name);
    d.cell.target = pointerChain(storage, base, name, stars);
  } else {
    d = scalarDescriptor(base, name);
  }
}

// Needs `[` to be the last token consumed, since evalExpression reads the first token of the
// expression itself. The `]` it stops before is read here and stays current.
int32_t dimension() {
  ValueCell cell;
  TypeCode t = evalExpression(cell);
  int32_t n = cellToInt(t, cell);
  nextToken();
  if (!isDelimiterToken(']')) raiseError(ERR_SYNTAX);
  return n;
}

// An array suffix after the name; the token after the name is current.
// Returns the element count for the initialiser (-1 when not sized).
int32_t arraySuffix(Storage storage, ValueDescriptor& d, TypeCode base, int stars, bool& pointer) {
  pointer = stars > 0;
  if (!isDelimiterToken('[')) return -1;
  pointer = true;
  nextToken();
  TypeCode elementType = stars > 0 ? TYPE_POINTER : base;
  if (isDelimiterToken(']')) {
    // `name[]`: a pointer to the scalar storage, sized by its initialiser.
    ValueDescriptor target = makeDescriptor(elementType, 0, -1, 1);
    attachBlock(target, variables.allocations.newBlock(elementType, 1));
    d = scalarDescriptor(TYPE_POINTER, d.name);
    d.cell.target = storage.keep(target);
    nextToken();
    return -1;
  }
  // The token was read only to rule out `[]`; dimension has to read it again as the start of its
  // expression.
  putBack();
  int64_t rows = dimension();
  int64_t columns = 1;
  nextToken();
  if (isDelimiterToken('[')) {
    columns = dimension();
    nextToken();
  }
  // The product is taken in 64 bits so that it can be checked: 50000 * 50000 is 2500000000, above
  // INT32_MAX, and raises an error instead of wrapping. Columns stop at 32767 because the
  // descriptor takes them in 16 bits; `a[3][4]` gives 12 elements and 4 columns.
  int64_t count = rows * columns;
  if (rows < 0 || columns < 0 || columns > INT16_MAX) raiseError(ERR_INDEX_RANGE);
  if (count > INT32_MAX) raiseError(ERR_OUT_OF_MEMORY);
  ValueDescriptor elements =
      makeDescriptor(elementType, 0, int32_t(count), static_cast<int16_t>(columns));
  attachBlock(elements, variables.allocations.newBlock(elementType, int32_t(count)));
  d = scalarDescriptor(TYPE_POINTER, d.name);
  d.cell.target = storage.keep(elements);
  return int32_t(count);
}

// Ends a declarator: `,` continues with the next one, `;` ends.
bool nextDeclarator() {
  if (isDelimiterToken(',')) return true;
  if (isDelimiterToken(';')) return false;
  raiseError(ERR_SEMICOLON);
}

}  // namespace

TypeCode typeOfName(int32_t typeHash) {
  switch (typeHash) {
    case HASH_CHAR:
      return TYPE_CHAR;
    case HASH_FLOAT:
      return TYPE_FLOAT;
    case HASH_DOUBLE:
      return TYPE_DOUBLE;
    default:
      return TYPE_INT;
  }
}

// Entered with `=` current and left with the token after the initialiser current, as
// nextDeclarator expects. A negative count means a single value or a string; otherwise a brace
// list must follow.
void initialise(int kind, int32_t hash, TypeCode type, int32_t count) {
  nextToken();
  if (count < 0) {
    // The pass has made hidden globals of the strings inside function bodies, so a string token is
    // met here in declarations at depth 0.
    if (lexer.tokenKind == TK_STRING) {
      if (type != TYPE_POINTER) raiseError(ERR_TYPE_MISMATCH);
      ValueDescriptor* d = findVariable(kind, hash);
      if (!d || d->type != TYPE_POINTER) raiseError(ERR_SYNTAX);
      ValueCell target;
      loadElement(target, d, 0);
      if (!target.target || target.target->type != TYPE_CHAR) raiseError(ERR_SYNTAX);
      const std::string& text = lexer.tokenText;
      ValueDescriptor* t = target.target;
      // The one element `name[]` was given makes way for the text.
      if (blockData(t)) variables.allocations.releaseBlock(t->block);
      t->count = int32_t(text.size() + 1);
      t->offset = 0;
      attachBlock(*t, variables.allocations.newBlock(TYPE_CHAR, t->count));
      std::memcpy(t->block->data, text.data(), text.size());
      nextToken();
      return;
    }
    ValueCell cell;
    TypeCode t = evalAssignment(cell);
    storeVariable(kind, hash, cell, t, 0, -1);
    return;
  }
  if (!isBraceToken('{')) raiseError(ERR_BRACE_EXPECTED);
  ValueDescriptor* d = findVariable(kind, hash);
  ValueCell target;
  loadElement(target, d, 0);
  // The list must have exactly `count` values, in one flat row for two dimensions too. With a
  // count of 3, `{1, 2}` raises the comma error after the second value and `{1, 2, 3, 4}` the
  // brace error after the third.
  for (int32_t i = 0; i < count; ++i) {
    nextToken();
    ValueCell cell;
    TypeCode t = evalAssignment(cell);
    storeElement(target.target, cell, t, i);
    if (i < count - 1 && !isDelimiterToken(',')) raiseError(ERR_COMMA_EXPECTED);
    if (i == count - 1 && !isBraceToken('}')) raiseError(ERR_BRACE_EXPECTED);
  }
  if (count == 0) {
    nextToken();
    if (!isBraceToken('}')) raiseError(ERR_BRACE_EXPECTED);
  }
  nextToken();
}

void declareGlobals(int32_t typeHash) {
  TypeCode base = typeOfName(typeHash);
  do {
    nextToken();
    int stars = countStars();
    if (lexer.tokenKind == TK_FUNCTION) {
      declareFunction(base, stars);
      return;
    }
    if (!isNameToken()) raiseError(ERR_SYNTAX);
    setEntryLetter(ENTRY_GLOBAL);
    int32_t hash = lexer.tokenValue;
    // A global declared again keeps its descriptor's address, which compiled expressions hold.
    ValueDescriptor* d = variables.globals.find(hash);
    if (!d) {
      d = new (std::nothrow) ValueDescriptor{};
      if (!d) raiseError(ERR_OUT_OF_MEMORY);
      try {
        variables.globals.insert(hash, d);
      } catch (...) {
        delete d;
        throw;
      }
    }
    giveStorage(Storage{false}, *d, base, hash, stars);
    nextToken();
    bool pointer;
    int32_t count = arraySuffix(Storage{false}, *d, base, stars, pointer);
    if (lexer.tokenKind == TK_ASSIGN && lexer.tokenValue == '=')
      initialise(TK_GLOBAL, hash, pointer ? TYPE_POINTER : base, count);
  } while (nextDeclarator());
}

void declareLocals(int32_t typeHash) {
  TypeCode base = typeOfName(typeHash);
  do {
    nextToken();
    int stars = countStars();
    if (!isNameToken()) raiseError(ERR_SYNTAX);
    int32_t hash = lexer.tokenValue;
    ValueDescriptor d{};
    giveStorage(Storage{true}, d, base, hash, stars);
    nextToken();
    bool pointer;
    int32_t count = arraySuffix(Storage{true}, d, base, stars, pointer);
    variables.locals.push(hash, d);
    if (lexer.tokenKind == TK_ASSIGN && lexer.tokenValue == '=')
      initialise(TK_LOCAL, hash, pointer ? TYPE_POINTER : base, count);
  } while (nextDeclarator());
}

void declarationPass(LineRecord* program) {
  if (variables.stringsEmpty) variables.stringCounter = 1;
  // Functions point into the program: a function the script no longer
  // defines must not survive into this run.
  releaseFunctions();
  prescan.clear();
  startReader(program);
  int depth = 0;
  while (true) {
    nextToken();
    if (atEndOfSource()) break;
    // A line ends up with the depth before the last token this loop read from it, so a body's
    // closing brace alone on a line gives 1.
    lexer.backLine->changes = static_cast<int16_t>(depth);
    if (depth == 0) {
      if (lexer.tokenKind == TK_TYPE) {
        declareGlobals(lexer.tokenValue);
      } else if (isNameToken() || lexer.tokenKind == TK_FUNCTION) {
        // With no type, the name itself is put back because declareGlobals begins by reading a
        // token; `main()` is thus declared as int.
        putBack();
        declareGlobals(HASH_INT);
      } else if (isBraceToken('{')) {
        ++depth;
      }
      continue;
    }
    if (isBraceToken('{')) {
      ++depth;
    } else if (isBraceToken('}')) {
      if (--depth == 0) prescan.clear();
    } else if (lexer.tokenKind == TK_TYPE && startsLocalDeclaration()) {
      prescanLocalDeclaration();
    } else if (lexer.tokenKind == TK_VARIABLE) {
      resolveVariable();
    } else if (lexer.tokenKind == TK_STRING) {
      makeHiddenString();
    }
  }
}

}  // namespace kurvo
