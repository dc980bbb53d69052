#include "plot/helpfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/window_services.h"
#include "text/files.h"

namespace kurvo {

namespace {

// One piece of the scan: at most kHelpPieceLength characters, up to and
// including a line end.  False at the end of the file.
bool readPiece(std::istream& in, std::string& piece) {
  piece.clear();
  // From the buffer itself: the file is read a character at a time.
  std::streambuf* buffer = in.rdbuf();
  while (piece.size() < kHelpPieceLength) {
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !piece.empty();
}

bool isTopicLine(const std::string& piece) { return !piece.empty() && piece[0] == '<'; }

// The name after "<" up to the last ">", cut to kHelpNameLength; empty (a
// name no lookup finds) when the line has no ">".
void copyTopicName(const std::string& piece, char* name) {
  size_t close = piece.rfind('>');
  size_t length = close == std::string::npos ? 0 : std::min(close - 1, kHelpNameLength);
  piece.copy(name, length, 1);
  name[length] = '\0';
}

std::string expandTabs(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == '\t')
      out.append(8, ' ');
    else
      out += c;
  }
  return out;
}

std::string withoutTrailingWhiteSpace(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r\n\f\v");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A list of the buffer form around `lines`: the top marker (number 0), the
// lines, the end marker; text lines and the end marker carry `flags`.
LineRecord* bufferOf(const std::vector<std::string>& lines, uint8_t flags, Message& message) {
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  bool built = insertLine(cursor, head, kTopMarker, message, true) == 0;
  for (size_t i = 0; built && i < lines.size(); ++i) {
    built = insertLine(cursor, head, lines[i].c_str(), message, true) == 0;
    if (built) cursor->flags = flags;
  }
  if (built) built = insertLine(cursor, head, kEndMarker, message, true) == 0;
  if (!built) {
    freeLines(head);
    return nullptr;
  }
  cursor->flags = flags;
  head->number = 0;
  renumberFrom(head, nullptr);
  return head;
}

}  // namespace

// --- The help file -----------------------------------------------------------

HelpFile::HelpFile() { std::memset(topics_, 0, sizeof topics_); }

int HelpFile::open(const std::string& directory, int limit, Message& message) {
  std::lock_guard<std::mutex> lock(streamLock_);
  if (stream_.is_open()) stream_.close();
  std::memset(topics_, 0, sizeof topics_);
  count_ = 0;
  const std::string path = withoutTrailingWhiteSpace(directory) + kHelpFileName;
  stream_.clear();
  stream_.open(path);
  if (!stream_.is_open()) {
    setMessage(message, "cannot open helpfile ", path);
    return 1;
  }
  if (stream_.peek() == std::char_traits<char>::eof()) {
    setMessage(message, "empty help file ", path);
    return 1;
  }
  scan(stream_, std::clamp(limit, 0, kHelpTopicLimit));
  return 0;
}

void HelpFile::scan(std::istream& in, int limit) {
  std::string piece;
  bool more = readPiece(in, piece);
  int i = 0;
  while (more && i < limit) {
    if (!isTopicLine(piece)) {
      more = readPiece(in, piece);
      continue;
    }
    HelpTopic& topic = topics_[i];
    copyTopicName(piece, topic.name);
    topic.offset = static_cast<int32_t>(in.tellg());
    topic.lineCount = 1;
    more = readPiece(in, piece);
    if (!more) break;  // a last topic without text: recorded, not counted
    while (more && !isTopicLine(piece)) {
      ++topic.lineCount;
      more = readPiece(in, piece);
    }
    ++i;
  }
  count_ = i;
}

int HelpFile::lookup(const char* name, Message& message) const {
  if (name && *name) {
    for (int i = 0; i < kHelpTopicLimit; ++i)
      if (std::strcmp(topics_[i].name, name) == 0) return i;
  }
  setMessage(message, "no help found for ", name ? name : "");
  return -1;
}

bool HelpFile::topicLines(int index, std::vector<std::string>& lines, Message& message) {
  lines.clear();
  std::lock_guard<std::mutex> lock(streamLock_);
  if (index < 0 || index >= kHelpTopicLimit || topics_[index].lineCount < 1) {
    setMessage(message, "no such help topic");
    return false;
  }
  try {
    if (!stream_.is_open()) {
      setMessage(message, "help file not open");
      return false;
    }
    stream_.clear();
    stream_.seekg(topics_[index].offset);
    std::string line;
    for (int32_t k = 1; k < topics_[index].lineCount && std::getline(stream_, line); ++k)
      lines.push_back(expandTabs(line));
  } catch (const std::bad_alloc&) {
    lines.clear();
    setMessage(message, "out of memory");
    return false;
  }
  return true;
}

LineRecord* HelpFile::readTopic(int index, Message& message) {
  std::vector<std::string> lines;
  if (!topicLines(index, lines, message)) return nullptr;
  try {
    if (lines.empty()) lines.emplace_back(" ");
  } catch (const std::bad_alloc&) {
    setMessage(message, "out of memory");
    return nullptr;
  }
  return bufferOf(lines, OPEN_READ_ONLY, message);
}

HelpFile& languageHelp() {
  static HelpFile help;
  return help;
}

int openHelpFile(int limit, Message& message) {
  return languageHelp().open(programDirectory(), limit, message);
}

int lookupHelp(const char* name, Message& message) { return languageHelp().lookup(name, message); }

LineRecord* readHelpTopic(int index, Message& message) {
  return languageHelp().readTopic(index, message);
}

// --- Showing help --------------------------------------------------------------

void showHelpText(const LineRecord* lines) {
  if (!lines) return;
  std::vector<std::string> texts;
  for (const LineRecord* l = lines; l; l = l->next) texts.emplace_back(l->text);
  // The list's marker lines are no part of the text.
  if (!texts.empty() && texts.front() == kTopMarker) texts.erase(texts.begin());
  if (!texts.empty() && texts.back() == kEndMarker) texts.pop_back();
  windows::helpText(texts);
}

}  // namespace kurvo
