/*
 * Translates token indexes of the decoded program into reader positions, and brings the lexer to
 * the noted error site when one is set.
 */
#include "script/compiled_nodes.h"

#include "script/decoded_program.h"
#include "script/lexer.h"

namespace kurvo {

const Site* errorSite = nullptr;

namespace {

const DecodedToken& tokenAt(uint32_t index) { return decodedProgram().tokens[index]; }

LineRecord* lineOf(const DecodedToken& t) { return decodedProgram().lines[t.line].record; }

}  // namespace

Site siteAfter(uint32_t index) {
  const DecodedToken& t = tokenAt(index);
  return {lineOf(t), t.end};
}

Site siteAt(uint32_t index) {
  const DecodedToken& t = tokenAt(index);
  return {lineOf(t), t.start};
}

void moveReaderToErrorSite() {
  if (!errorSite) return;
  lexer.line = errorSite->line;
  lexer.pos = errorSite->pos;
  // Used once: a second call leaves the reader where it is.
  errorSite = nullptr;
}

void placeReader(ReaderPoint p) {
  if (p.putBack)
    placeReaderAt(p.token);
  else
    placeReaderAfter(p.token);
  // A site noted earlier would otherwise move the reader away again.
  errorSite = nullptr;
}

}  // namespace kurvo
