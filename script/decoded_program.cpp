/*
 * Decodes an encoded program into one token table, then serves the reader from it. decodeProgram
 * runs the ordinary entry reader over the lines and indexes them; after that nextDecodedToken
 * finds a token by line and offset and sets the lexer's fields as if the entry had been read. The
 * current line and the last token's index are kept beside the lexer and must change along with it.
 * Since the current line points into the table, discarding the table clears it too.
 */
#include "script/decoded_program.h"

#include <cstring>
#include <unordered_map>

namespace kurvo {

DecodedProgram detail::decodedProgramData;

namespace {

DecodedProgram& program = detail::decodedProgramData;
std::unordered_map<const LineRecord*, uint32_t> lineIndex;
const DecodedLine* currentLine = nullptr;
uint32_t lastRead = kNoToken;
uint64_t generations = 0;

// Tries the current line, the one after and the one before, so the map is searched only for longer
// jumps. Null means the line was not decoded.
const DecodedLine* decodedFor(const LineRecord* line) {
  if (currentLine) {
    if (currentLine->record == line) return currentLine;
    const DecodedLine* next = currentLine + 1;
    if (next < program.lines.data() + program.lines.size() && next->record == line) return next;
    // Loops go back to the line before.
    if (currentLine > program.lines.data() && (currentLine - 1)->record == line)
      return currentLine - 1;
  }
  auto it = lineIndex.find(line);
  return it == lineIndex.end() ? nullptr : &program.lines[it->second];
}

void decodeLine(LineRecord* l) {
  uint32_t index = static_cast<uint32_t>(program.lines.size());
  DecodedLine d{l, static_cast<uint32_t>(program.tokens.size()), 0, {}};
  lexer.line = l;
  lexer.pos = 0;
  while (decodeEntryHere())
    program.tokens.push_back({lexer.backPos, lexer.pos, lexer.tokenKind, false, index,
                              lexer.tokenValue, lexer.tokenReal, lexer.tokenText});
  d.endToken = static_cast<uint32_t>(program.tokens.size());
  uint32_t length = static_cast<uint32_t>(std::strlen(l->text));
  // With tokens 7 and 8 starting at offsets 0 and 5 of an 8-character line, offset 0 gives 7,
  // offsets 1 to 5 give 8, and 6 to 8 give the end token 9.
  d.firstAt.assign(length + 1, d.endToken);
  uint32_t p = 0;
  for (uint32_t i = d.firstToken; i < d.endToken; ++i)
    for (; p <= program.tokens[i].start; ++p) d.firstAt[p] = i;
  lineIndex.emplace(l, index);
  program.lines.push_back(std::move(d));
}

// Whether reading on from a token moves the reader into a later line.
void markLineEnds() {
  const size_t count = program.tokens.size();
  const uint32_t lastLine = static_cast<uint32_t>(program.lines.size() - 1);
  for (size_t i = 0; i < count; ++i) {
    DecodedToken& t = program.tokens[i];
    // The last token counts as a line end too when lines without tokens follow it.
    t.lineEndsAfter = i + 1 < count ? program.tokens[i + 1].line != t.line : t.line != lastLine;
  }
}

inline void setTokenText(const std::string& text) {
  if (text.size() == 1 && lexer.tokenText.size() == 1)
    lexer.tokenText[0] = text[0];
  else
    lexer.tokenText = text;
}

// The token state and reader as reading token `index` left them, with the
// reader at `pos` on the token's line.
void placeReader(uint32_t index, uint32_t pos) {
  const DecodedToken& t = program.tokens[index];
  const DecodedLine& d = program.lines[t.line];
  currentLine = &d;
  lastRead = index;
  lexer.line = d.record;
  lexer.pos = pos;
  lexer.backLine = d.record;
  lexer.backPos = t.start;
  lexer.entryPos = t.start;
  lexer.tokenKind = t.kind;
  lexer.tokenValue = t.value;
  lexer.tokenReal = t.real;
  setTokenText(t.text);
}

}  // namespace

void decodeProgram(LineRecord* first) {
  discardDecodedProgram();
  // decodeLine moves the shared reader, so its position is kept and put back afterwards.
  SavedPosition saved = savePosition();
  for (LineRecord* l = first; l; l = l->next) decodeLine(l);
  markLineEnds();
  restorePosition(saved);
}

void discardDecodedProgram() {
  program.lines.clear();
  program.tokens.clear();
  program.generation = ++generations;
  lineIndex.clear();
  currentLine = nullptr;
  lastRead = kNoToken;
}

uint32_t lastDecodedToken() { return lastRead; }

uint32_t lastConsumedToken() {
  if (lastRead >= program.tokens.size()) return lastRead;
  const DecodedToken& t = program.tokens[lastRead];
  // A position before the token's end on the same line means the token was put back. The first
  // token has none before it and is returned itself.
  bool putBack = lexer.line == program.lines[t.line].record && lexer.pos < t.end;
  return putBack && lastRead > 0 ? lastRead - 1 : lastRead;
}

bool nextDecodedToken() {
  const DecodedLine* d =
      currentLine && currentLine->record == lexer.line ? currentLine : decodedFor(lexer.line);
  while (d) {
    currentLine = d;
    uint32_t i = lexer.pos < d->firstAt.size() ? d->firstAt[lexer.pos] : d->endToken;
    if (i < d->endToken) {
      placeReader(i, program.tokens[i].end);
      return true;
    }
    if (!lexer.line->next) {
      lexer.pos = static_cast<uint32_t>(d->firstAt.size() - 1);
      endOfSource();
      lastRead = static_cast<uint32_t>(program.tokens.size());
      return true;
    }
    enterLine(lexer.line->next);
    d = decodedFor(lexer.line);
  }
  lastRead = kNoToken;
  return false;
}

void placeReaderAfter(uint32_t index) { placeReader(index, program.tokens[index].end); }

void placeReaderAt(uint32_t index) { placeReader(index, program.tokens[index].start); }

// The copy is made before the hook is cleared, so the destructor brings the hook back with the
// rest.
ReaderSnapshot::ReaderSnapshot() : lex_(lexer), line_(currentLine), lastRead_(lastRead) {
  lexer.breakpointHook = nullptr;
}

ReaderSnapshot::~ReaderSnapshot() {
  lexer = lex_;
  currentLine = line_;
  lastRead = lastRead_;
}

}  // namespace kurvo
