// Reading, checking and writing "kurvo.cfg".
#include "text/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "text/files.h"

namespace {

using namespace kurvo;

// A line list of the lines of `text` (no markers, as the reader sees them).
LineRecord* listOf(const std::string& text) {
  Message m;
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) insertLine(cursor, head, line.c_str(), m, true);
  return head;
}

Settings readFrom(const std::string& text, const BuiltinNames& names = {}) {
  LineRecord* list = listOf(text);
  readSettings(list, names);
  freeLines(list);
  return settingsSnapshot();
}

class ConfigTest : public ::testing::Test {
 protected:
  void TearDown() override {
    readSettings(nullptr, {});
    settingsUnchanged = true;
  }
};

TEST_F(ConfigTest, KeysValuesAndComments) {
  struct Case {
    const char* file;
    int16_t tabSize;
  } cases[] = {
      {"tab_size 4 // narrower tabs", 4},
      {"tab_size4", 4},
      {" tab_size 4", 8},  // a leading blank: no key
      {"tab_size 0", 8},
      {"tab_size 81", 8},
      {"tab_size 80", 80},
      {"tab_size 5\ntab_size 6", 5},  // the first line counts
      {"tab_size x", 8},              // not a number: as it was
  };
  for (const Case& c : cases) {
    readSettings(nullptr, {});
    EXPECT_EQ(readFrom(c.file).tab_size, c.tabSize) << c.file;
  }
}

TEST_F(ConfigTest, TheChecksAndTheRanges) {
  Settings s = readFrom("right_margin 10\nleft_margin 20\n");
  EXPECT_EQ(s.left_margin, 0);
  s = readFrom("right_margin 75\nleft_margin 0\nindent 80\n");
  EXPECT_EQ(s.indent, 0);
  EXPECT_EQ(readFrom("undo_limit -5").undo_limit, 0);
  EXPECT_EQ(readFrom("undo_limit 99999").undo_limit, INT16_MAX);  // saturates, never wraps
  s = readFrom("dos_print 1\npan_sense 1\n");
  EXPECT_EQ(s.dos_print, 1);
  EXPECT_EQ(s.pan_sense, 1);
  EXPECT_EQ(readFrom("command_colour 2\ncommand_back_colour 5\n").commandAttribute, 0x52);
}

// The margins as validation leaves them: a negative right margin gets its
// default first, so that the left margin and the indentation are checked
// against a margin that wrapping and reflow can use.
TEST_F(ConfigTest, MarginsAfterValidation) {
  struct Case {
    const char* file;
    int16_t right, left, indent;
  } cases[] = {
      {"right_margin -5\nleft_margin 10\nindent 3", 75, 10, 3},
      {"right_margin -1\nleft_margin 80\nindent 8", 75, 0, 8},
      {"right_margin 0\nleft_margin 5\nindent 0", 0, 0, 0},
      {"right_margin 30\nleft_margin 10\nindent 25", 30, 10, 0},
  };
  for (const Case& c : cases) {
    Settings s = readFrom(c.file);
    EXPECT_EQ((std::array{s.right_margin, s.left_margin, s.indent}),
              (std::array{c.right, c.left, c.indent}))
        << c.file;
  }
}

TEST_F(ConfigTest, TextsKeepTheirTrailingBlanksUnlessAComment) {
  EXPECT_EQ(readFrom("include_path C:\\inc\\ // headers").include_path, "C:\\inc\\");
  EXPECT_EQ(readFrom("include_path /inc/  ").include_path, "/inc/  ");
  EXPECT_EQ(readFrom("").include_path, programDirectory());
  EXPECT_EQ(readFrom("font_size 12").font_name, " ");
}

TEST_F(ConfigTest, MacroSlotsAndKeySequences) {
  readFrom("$1 _a_b\n$` #2\natan2 _x\nprinter_name lp\n", {"atan", "atan2", "print", "sin"});
  EXPECT_EQ(macroSlot(0), (KeyCodes{charKey('a'), charKey('b')}));
  EXPECT_EQ(macroSlot(47), (KeyCodes{KEY_DOWN}));
  EXPECT_EQ(macroSlot(1), (KeyCodes{KEY_BLANK}));  // the default
  // "atan2" begins with "atan"; "printer_name" with "print".
  EXPECT_EQ(builtinSequence(0), (KeyCodes{keyCode('2', ' '), charKey('x')}));
  EXPECT_EQ(builtinSequence(1), (KeyCodes{charKey('x')}));
  EXPECT_EQ(builtinSequence(2), textToKeys("er_name lp"));
  EXPECT_EQ(builtinSequence(3), (KeyCodes{KEY_BLANK}));
  EXPECT_EQ(builtinSequence(4), KeyCodes{});
}

class WriteTest : public ConfigTest {
 protected:
  void SetUp() override {
    char path[PATH_MAX];
    previous_ = getcwd(path, sizeof path) ? path : "";
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    ConfigTest::TearDown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }
  std::string written() { return test::readFile(dir_.file(kConfigFileName)); }

  test::TempDir dir_;
  std::string previous_;
};

TEST_F(WriteTest, NothingIsWrittenWhileUnchanged) {
  settingsUnchanged = true;
  writeSettings();
  EXPECT_FALSE(std::ifstream(dir_.file(kConfigFileName)).good());
}

TEST_F(WriteTest, AFileWrittenFromNothing) {
  readSettings(nullptr, {});
  updateSettings([](Settings& s) {
    s.error_beep = 0;
    s.right_justify = 1;
  });
  settingsUnchanged = false;
  writeSettings();
  std::istringstream in(written());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u + 31 + 2 + 48);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "undo_limit 30000");
  EXPECT_EQ(lines[11], "command_colour 4");
  EXPECT_EQ(lines[12], "command_back_colour 7");
  EXPECT_EQ(lines[17], "error_beep 0");
  EXPECT_EQ(lines[19], "right_justify 1");
  EXPECT_EQ(lines[31], "plot_height 600");
  EXPECT_EQ(lines[32], "font_name  ");
  EXPECT_EQ(lines[33], "font_size 10");
  EXPECT_EQ(lines[34], "$1 _ ");
  EXPECT_EQ(lines.back(), "$` _ ");
  // Read back, the same.
  Settings before = settingsSnapshot();
  readSettings(nullptr, {});
  LineRecord* list = listOf(written());
  readSettings(list, {});
  freeLines(list);
  Settings after = settingsSnapshot();
  // The blank of the default font name is read back as a leading blank, and
  // leading blanks of values are skipped.
  EXPECT_EQ(after.font_name, "");
  after.font_name = before.font_name;
  EXPECT_EQ(after, before);
}

TEST_F(WriteTest, TheWriterKeepsWhatItDoesNotRewrite) {
  dir_.write(kConfigFileName, "// my settings\ntab_size 4 // narrow\nunknown_key 1\ntab_size 9\n");
  readSettings(nullptr, {});
  updateSettings([](Settings& s) { s.tab_size = 3; });
  settingsUnchanged = false;
  writeSettings();
  std::string text = written();
  std::string kept = "// my settings\ntab_size 3\nunknown_key 1\ntab_size 9\n";
  EXPECT_EQ(text.substr(0, kept.size()), kept);
  EXPECT_EQ(text.substr(kept.size(), 17), "undo_limit 30000\n");
}

}  // namespace

namespace {

using namespace kurvo;

// The "cfg" command edits the file start-up reads: the current directory's
// when there is one, else the program's.
TEST(SettingsFile, TheDirectoryStartUpReadsFrom) {
  test::TempDir dir;
  char path[PATH_MAX];
  std::string previous = getcwd(path, sizeof path) ? path : "";
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(settingsFileDirectory(), programDirectory());
  dir.write(kConfigFileName, "tab_size 3\n");
  EXPECT_EQ(settingsFileDirectory(), "");
  loadSettings({});
  EXPECT_EQ(settingsSnapshot().tab_size, 3);
  readSettings(nullptr, {});
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

}  // namespace
