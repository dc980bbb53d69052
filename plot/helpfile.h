// The language help file "os2kurvo.hlp": topics headed by "<name>" lines.
// The file is scanned once when it is opened, recording where each topic's
// text starts and how many lines it has; it then stays open and a topic's
// lines are read straight from their position whenever help is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "text/linelist.h"

namespace kurvo {

inline constexpr const char* kHelpFileName = "os2kurvo.hlp";
// Topics recorded at most (later ones are ignored).
inline constexpr int kHelpTopicLimit = 200;
// The scan reads the file in pieces of at most this many characters, the
// line end included: a longer line counts as two or more lines.
inline constexpr size_t kHelpPieceLength = 79;
// Topic names are cut to this many characters.
inline constexpr size_t kHelpNameLength = 19;

struct HelpTopic {
  int32_t lineCount;  // text lines of the topic plus one
  int32_t offset;     // file position of the line after the topic line
  char name[kHelpNameLength + 1];
};

// The open help stream and its topic table.  After open() the table never
// changes; lookups and reads may come from any thread.
class HelpFile {
 public:
  HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // Opens `directory` (trailing white space removed) + "os2kurvo.hlp" and
  // scans it, recording at most `limit` topics.  0, or 1 with "cannot open
  // helpfile PATH" or "empty help file PATH" in the message.
  int open(const std::string& directory, int limit, Message& message);

  // The first topic named exactly `name`, or -1 with "no help found for
  // NAME" in the message.
  int lookup(const char* name, Message& message) const;

  // The text lines of topic `index`, tabs expanded to 8 blanks.  False with
  // a message when the file is not open or memory runs out.
  bool topicLines(int index, std::vector<std::string>& lines, Message& message);

  // The topic as a buffer: the top marker, its text lines (one blank line
  // for a topic without text), the end marker.  Null with the message when
  // memory runs out.  The caller frees the list.
  LineRecord* readTopic(int index, Message& message);

  const HelpTopic& topic(int index) const { return topics_[index]; }
  // Topics recorded by the scan (a last topic without text is recorded but
  // not counted).
  int topicCount() const { return count_; }

 private:
  void scan(std::istream& in, int limit);

  std::ifstream stream_;
  std::mutex streamLock_;  // orders every positioning and reading of stream_
  HelpTopic topics_[kHelpTopicLimit];
  int count_ = 0;
};

// The program's language help, opened by the plot window's start-up.
HelpFile& languageHelp();

// The operations on languageHelp(); openHelpFile looks in programDirectory.
int openHelpFile(int limit, Message& message);
int lookupHelp(const char* name, Message& message);
LineRecord* readHelpTopic(int index, Message& message);

// Shows the lines (markers included) in the Help Text dialog and returns when
// it is closed; an absent list shows nothing.
void showHelpText(const LineRecord* lines);

}  // namespace kurvo
