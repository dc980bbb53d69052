// The editor's help buffer.
#include "editor/help_buffer.h"

#include <cstring>

#include "editor/key_reader.h"
#include "text/files.h"
#include "text/keys.h"
#include "text/settings.h"

namespace kurvo {

std::string formatHelpLine(const char* text) {
  const char* p = text + std::strspn(text, " ");
  // A star as the first non-blank marks a line without keys: only the star is blanked, so "
  // *Moving" becomes "   Moving" and the text keeps its column.
  if (*p == '*') {
    std::string line = text;
    line[static_cast<size_t>(p - text)] = ' ';
    return line;
  }
  const char* tokenEnd = p + std::strcspn(p, " ");
  KeyCodes codes = textToKeys(std::string_view(p, static_cast<size_t>(tokenEnd - p)));
  const char* description = tokenEnd + std::strspn(tokenEnd, " ");
  if (settingValue(&Settings::key_map)) codes = mapToKeys(editorKeyMap(), codes);
  // "%-40s%-40s": the description, then the names cut to 40 characters.
  std::string line = description;
  // Short descriptions are padded but long ones are not cut: 45 characters push the names to the
  // right and give a line of 85.
  if (line.size() < 40) line.resize(40, ' ');
  std::string names = keyNames(codes).substr(0, 40);
  names.resize(40, ' ');
  return line + names;
}

int openHelpBuffer(FileRecord*& ring, Message& message) {
  std::string path = programDirectory() + kEditorHelpName;
  uint8_t flags = OPEN_READ_ONLY;
  if (int opened = openFile(path.c_str(), flags, true, message)) return opened;
  LineRecord* lines = readLines(message, fileStream, flags);
  // Comes before the null check so that the stream is parked after a failed read too.
  parkStream();
  if (!lines) return 253;
  // Only the lines between the markers are help text.
  for (LineRecord* l = lines->next; l && l->next; l = l->next) {
    std::string shown;
    try {
      shown = formatHelpLine(l->text);
    } catch (const std::bad_alloc&) {
      // Until ringInsert succeeds the list belongs to this function, so each failure from here on
      // frees it before returning.
      freeLines(lines);
      setMessage(message, "out of memory");
      return 253;
    }
    char* text = allocText(shown.c_str(), shown.size());
    if (!text) {
      freeLines(lines);
      setMessage(message, "out of memory");
      return 253;
    }
    // The old text goes only once its replacement exists, so a failed allocation leaves a whole
    // list for freeLines.
    freeText(l->text);
    l->text = text;
  }
  if (ringInsert(ring, path.c_str(), message) != 0) {
    freeLines(lines);
    return 252;
  }
  // ringInsert has moved `ring` to the new record, so these fields are the help buffer's and the
  // caller receives that record.
  ring->openFlags = flags;
  ring->lineNumber = 1;
  ring->lines = lines;
  ring->endNumber = endNumberFor(lastLine(lines)->number);
  return 0;
}

}  // namespace kurvo
