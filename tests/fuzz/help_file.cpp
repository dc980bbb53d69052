// A help file through the help reader: the input is the file; every topic
// the scan records is looked up by its name (when it has one) and read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "plot/helpfile.h"
#include "text/linelist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kurvo;
  using namespace kurvo::fuzz;
  setUpOnce();
  InWorkDirectory here;
  writeInput(kHelpFileName, {reinterpret_cast<const char*>(data), size});
  auto help = std::make_unique<HelpFile>();
  Message message;
  if (help->open(workDirectory(), kHelpTopicLimit, message) != 0) return 0;
  check(help->topicCount() >= 0 && help->topicCount() <= kHelpTopicLimit, "topic count");
  for (int i = 0; i < help->topicCount(); ++i) {
    const HelpTopic& topic = help->topic(i);
    // A topic line "<>" names nothing that can be asked for.
    int found = help->lookup(topic.name, message);
    check(!*topic.name || (found >= 0 && found <= i),
          std::string("topic not found by its name: ") + topic.name);
    std::vector<std::string> lines;
    if (help->topicLines(i, lines, message))
      for (const std::string& line : lines)
        check(line.find('\t') == std::string::npos, "a tab left in a topic's text");
    LineRecord* buffer = help->readTopic(i, message);
    check(buffer != nullptr, "a topic could not be read: " + message);
    freeLines(buffer);
  }
  return 0;
}
