/*
 * Looks up one topic of the language help and prints it, giving up at the first step that fails
 * with that step's message.
 */
#include "shell/help_topic.h"

#include <cstdio>
#include <string>
#include <vector>

#include "plot/helpfile.h"
#include "text/files.h"

namespace kurvo {

int printHelpTopic(const char* name) {
  HelpFile help;
  Message message;
  if (help.open(programDirectory(), kHelpTopicLimit, message) != 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  int index = help.lookup(name, message);
  if (index < 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  // Collected completely before printing, so a topic that cannot be read leaves standard output
  // empty.
  std::vector<std::string> lines;
  if (!help.topicLines(index, lines, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace kurvo
