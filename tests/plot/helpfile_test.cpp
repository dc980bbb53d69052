// The help file reader: scanning topics, looking them up, reading their
// lines, and showing them.
#include "plot/helpfile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

using kurvo::freeLines;
using kurvo::HelpFile;
using kurvo::kEndMarker;
using kurvo::kTopMarker;
using kurvo::LineRecord;
using kurvo::Message;
using kurvo::test::TempDir;

// The texts of a line list, markers included.
std::vector<std::string> textsOf(const LineRecord* list) {
  std::vector<std::string> texts;
  // Copies each text into a string, so the result outlives the list. A null list gives an empty
  // vector.
  for (const LineRecord* r = list; r; r = r->next) texts.emplace_back(r->text);
  return texts;
}

// A help file with the given content in a private directory.
struct HelpFixture {
  // Only writes the file. A test calls open itself, so it can choose the limit, and must do so
  // before shown.
  explicit HelpFixture(const std::string& content) { dir.write(kurvo::kHelpFileName, content); }
  int open(int limit = kurvo::kHelpTopicLimit) {
    return help.open(dir.path() + "/", limit, message);
  }
  // The dialog's lines of topic `name`; empty when there is no such topic.
  std::vector<std::string> shown(const char* name) {
    int index = help.lookup(name, message);
    if (index < 0) return {};
    // The caller owns the list readTopic returns, so the texts are copied out before it is freed.
    LineRecord* lines = help.readTopic(index, message);
    std::vector<std::string> texts = textsOf(lines);
    freeLines(lines);
    return texts;
  }
  // Declared before help, so it is built first and destroyed last.
  TempDir dir;
  HelpFile help;
  Message message;
};

TEST(HelpFile, TopicsAreRecordedAndReadBack) {
  HelpFixture f(
      "lines before the first topic are ignored\n"
      "<moveto>\n"
      "moveto(x, y)\n"
      "\tstarts a subpath\n"
      "example\n"
      "<lineto>  trailing text after the name\n"
      "lineto(x, y)\n"
      "<closepath>\n");
  ASSERT_EQ(f.open(), 0) << f.message;
  EXPECT_EQ(f.help.topicCount(), 2);  // the last topic has no text: recorded, not counted

  int moveto = f.help.lookup("moveto", f.message);
  // Topics are numbered from 0 in file order.
  ASSERT_EQ(moveto, 0);
  // The count is one more than the pieces of text: three lines give 4.
  EXPECT_EQ(f.help.topic(moveto).lineCount, 4);
  // The offset is that of the first text line, just past the heading: 41 bytes for the ignored
  // line and 9 for "<moveto>" make 50.
  EXPECT_EQ(f.help.topic(moveto).offset,
            static_cast<int32_t>(std::string("lines before the first topic are ignored\n"
                                             "<moveto>\n")
                                     .size()));
  // The leading tab comes back as eight spaces.
  EXPECT_EQ(f.shown("moveto"),
            (std::vector<std::string>{kTopMarker, "moveto(x, y)", "        starts a subpath",
                                      "example", kEndMarker}));
  EXPECT_EQ(f.shown("lineto"), (std::vector<std::string>{kTopMarker, "lineto(x, y)", kEndMarker}));
  // A topic without text still shows one line, a single space, between the markers.
  EXPECT_EQ(f.shown("closepath"), (std::vector<std::string>{kTopMarker, " ", kEndMarker}));

  LineRecord* lines = f.help.readTopic(moveto, f.message);
  ASSERT_NE(lines, nullptr);
  int32_t number = 0;
  // Numbers run from 0 without gaps, and the top marker takes number 0.
  for (const LineRecord* r = lines; r; r = r->next) EXPECT_EQ(r->number, number++);
  freeLines(lines);
}

TEST(HelpFile, NamesAndLookup) {
  HelpFixture f(
      "<Text>\nupper\n"
      "<text>\nfirst\n"
      "<text>\nsecond\n"
      "<a>b>\nlast bracket\n"
      "<broken\nno closing bracket\n"
      "<abcdefghijklmnopqrstuvwxyz>\ncut\n");
  ASSERT_EQ(f.open(), 0);
  // Index 1 is the first text line, since the top marker is at 0.
  EXPECT_EQ(f.shown("text")[1], "first");  // the first of two equal names
  EXPECT_EQ(f.shown("Text")[1], "upper");  // case matters
  EXPECT_EQ(f.shown("a>b")[1], "last bracket");
  EXPECT_EQ(f.shown("abcdefghijklmnopqrs")[1], "cut");  // 19 characters kept
  // Only the recorded name was cut. The name asked for is compared at full length, so all 26
  // letters match nothing.
  EXPECT_TRUE(f.shown("abcdefghijklmnopqrstuvwxyz").empty());
  EXPECT_TRUE(f.shown("broken").empty());
  EXPECT_TRUE(f.shown("").empty());

  // Preset so that the check below proves a failed lookup writes its own message.
  Message message = "unchanged";
  EXPECT_EQ(f.help.lookup("general", message), -1);
  EXPECT_EQ(message, "no help found for general");
}

TEST(HelpFile, OnlyTheFirstTopicsUpToTheLimitAreRecorded) {
  std::string content;
  for (int i = 0; i < 250; ++i) content += "<t" + std::to_string(i) + ">\ntext\n";
  HelpFixture f(content);
  ASSERT_EQ(f.open(), 0);
  EXPECT_EQ(f.help.topicCount(), 200);
  EXPECT_GE(f.help.lookup("t199", f.message), 0);
  EXPECT_EQ(f.help.lookup("t200", f.message), -1);

  // Opening again replaces the earlier topics: with a limit of 3 only t0 to t2 remain, though t3
  // was within the first limit.
  ASSERT_EQ(f.open(3), 0);
  EXPECT_GE(f.help.lookup("t2", f.message), 0);
  EXPECT_EQ(f.help.lookup("t3", f.message), -1);
}

TEST(HelpFile, LongLinesCountAsSeveralPieces) {
  // 100 characters and the line end are two pieces of the scan, so the
  // topic is shown with one more line of what follows it.
  HelpFixture f("<long>\n" + std::string(100, 'x') + "\n<next>\nnext text\n");
  ASSERT_EQ(f.open(), 0);
  // Two pieces plus one. Showing the topic then takes two whole lines, the 100 characters and the
  // "<next>" heading.
  EXPECT_EQ(f.help.topic(0).lineCount, 3);
  EXPECT_EQ(f.shown("long"),
            (std::vector<std::string>{kTopMarker, std::string(100, 'x'), "<next>", kEndMarker}));
}

TEST(HelpFile, OpenFailures) {
  TempDir dir;
  HelpFile help;
  Message message;
  EXPECT_NE(help.open(dir.path() + "/", 200, message), 0);
  EXPECT_EQ(message, "cannot open helpfile " + dir.path() + "/os2kurvo.hlp");

  dir.write(kurvo::kHelpFileName, "");
  EXPECT_NE(help.open(dir.path() + "/ \n", 200, message), 0);  // trailing white space removed
  EXPECT_EQ(message, "empty help file " + dir.path() + "/os2kurvo.hlp");
  // After a failed open, lookup finds nothing but may still be called.
  EXPECT_EQ(help.lookup("x", message), -1);
}

// Eight threads share one open HelpFile, each with its own message and line vector, and each must
// get the text of the topic it asked for.
TEST(HelpFile, ReadsFromManyThreadsAtOnce) {
  std::string content;
  const int topics = 20;
  for (int i = 0; i < topics; ++i) {
    content += "<t" + std::to_string(i) + ">\n";
    for (int k = 0; k < 5; ++k)
      content += "topic " + std::to_string(i) + " line " + std::to_string(k) + "\n";
  }
  HelpFixture f(content);
  ASSERT_EQ(f.open(), 0);
  // One counter per thread, so no two threads write the same element; they are read only after the
  // joins.
  std::vector<int> faults(8, 0);
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and has to outlive the threads.
    readers.emplace_back([&, t] {
      Message message;
      for (int round = 0; round < 200; ++round) {
        // Spreads the threads over different topics: in round 0 they read 0, 7, 14, 1, 8, 15, 2
        // and 9.
        int i = (t * 7 + round) % topics;
        std::vector<std::string> lines;
        // topicLines gives the text without markers, so the five lines are at 0 to 4.
        if (!f.help.topicLines(i, lines, message) || lines.size() != 5 ||
            lines[4] != "topic " + std::to_string(i) + " line 4")
          ++faults[t];
      }
    });
  }
  for (auto& r : readers) r.join();
  for (int fault : faults) EXPECT_EQ(fault, 0);
}

}  // namespace
