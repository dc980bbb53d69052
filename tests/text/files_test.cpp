// Files to and from buffers: reading, writing, opening into the ring, saving.
#include "text/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "support/run_program.h"
#include "support/test_windows.h"
#include "text/settings.h"

namespace {

using namespace kurvo;
using kurvo::test::readFile;
using kurvo::test::TempDir;
using Texts = std::vector<std::string>;

// An environment variable set (or unset) for one scope.
class ScopedEnv {
 public:
  // Copies the old value before changing it, because setenv may invalidate the text getenv
  // returned. `name` is kept as a pointer and has to outlive the object, as a string literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // The optional tells a variable that was unset from one that was empty, so each comes back as
    // it was.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The soft limit on file sizes lowered for one scope, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Writing beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, so this comes before the limit is lowered.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    // The hard limit stays as it is; without special rights a soft limit can be raised again only
    // up to the hard one.
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can meet the old signal handler while the low
    // limit still holds.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_;
  sighandler_t oldHandler_;
};

// Runs `check` as a user without special rights: directly, or, when the tests
// run as root, in a child process that has given up root.
bool asUnprivilegedUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  // The child works on a copy of the test's memory. What `check` stores in captured variables, and
  // test failures it records there, do not reach the parent; its bool does, as the exit status. A
  // check therefore has to put all it wants to say into that result.
  pid_t child = fork();
  if (child == 0) {
    // The groups go before the user: once setuid has given up root, setgroups and setgid would be
    // refused. Status 2 tells a failed change of user from a failed check.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited
    // from the test program.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal counts as a failed check too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the list as it is, so the markers are among the texts when `r` is the top of a buffer.
Texts textsOf(const LineRecord* r) {
  Texts texts;
  for (; r; r = r->next) texts.push_back(r->text);
  return texts;
}

// The texts between a buffer's markers.
Texts linesOf(const LineRecord* top) {
  Texts texts = textsOf(top);
  EXPECT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), kTopMarker);
  EXPECT_EQ(texts.back(), kEndMarker);
  return Texts(texts.begin() + 1, texts.end() - 1);
}

// Tells how a save worked: a new number at the same path means that another file took the old
// one's place, the same number that the file was rewritten. stat follows links, so a link gives
// its target's number.
ino_t inodeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_ino;
}

// Files of a directory, to see that a save leaves nothing behind.
Texts entriesOf(const std::string& directory) {
  Texts names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, and the tests compare with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a directory of its own, used as TEMP as well, and puts the program's global
// state back afterwards. `dir` is declared before `temp_` because the constructor builds the value
// of TEMP from its path; for the same reason it is destroyed after the environment has been
// restored.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : temp_("TEMP", (dir.path() + "/temp").c_str()), tmpdir_("TMPDIR", nullptr) {
    // Made before initTempPath looks for it. This is the "temp" entry that the directory listings
    // below expect beside the test's own files.
    mkdir((dir.path() + "/temp").c_str(), 0700);
    initTempPath();
    message.reserve(80);
    // Questions are answered Yes unless a test installs windows of its own.
    kurvo::test::answerQuestionsWith(nullptr);
  }
  ~FilesTest() override {
    // The loop has no step of its own: it relies on ringRemove to move `r` on to a remaining
    // record, and to null after the last one. The lists are freed first, while the record still
    // leads to them.
    for (FileRecord* r = ring; r;) {
      freeLines(r->lines);
      freeLines(r->unfoldedLines);
      std::string ignored;
      ringRemove(r, ignored);
    }
    updateSettings([this](Settings& s) { s = saved_; });
    windows::install(nullptr);
    // The stream is global and may be open on a file under `dir`. It is closed before the
    // directory goes, and nulled so that the next test does not meet a closed stream.
    if (fileStream) std::fclose(fileStream);
    fileStream = nullptr;
  }

  // `content` read through a stream opened on a file holding it.
  LineRecord* read(const std::string& content, uint8_t flags = 0, int32_t limit = kNoLimit) {
    std::string path = dir.write("in", content);
    FILE* stream = std::fopen(path.c_str(), "r");
    LineRecord* lines = readLines(message, stream, flags, limit);
    // readLines leaves its stream open, so the caller closes it.
    std::fclose(stream);
    return lines;
  }

  // What writeLines puts into a file for `list`.
  std::string written(LineRecord* list) {
    std::string path = dir.file("out");
    FILE* stream = std::fopen(path.c_str(), "w");
    EXPECT_EQ(writeLines(message, list, stream), 0) << message;
    std::fclose(stream);
    return readFile(path);
  }

  // Opens `path` into the ring; the status.
  int open(const std::string& path, const char* options = "") {
    // The position {3, 2} is a recognisable pair: it comes back as the record's savedColumn 3 and
    // savedRow 2.
    return openIntoRing(ring, path.c_str(), options, message, {3, 2});
  }

  void setting(int16_t Settings::*field, int16_t value) {
    updateSettings([=](Settings& s) { s.*field = value; });
  }

  TempDir dir;
  std::string message;
  FileRecord* ring = nullptr;

 private:
  ScopedEnv temp_, tmpdir_;
  // A member initialiser runs before the constructor's body, so this holds the settings from
  // before the test changed any of them.
  Settings saved_ = settingsSnapshot();
};

// --- Where the program's files are ---------------------------------------------

TEST(ProgramDirectory, IsTheExecutablesDirectory) {
  const std::string& directory = programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  // The test program itself serves as the known file, so it has to run under this name.
  EXPECT_TRUE(std::filesystem::exists(directory + "test_editor"));
}

// Beside the executable (the build folder), else PREFIX/share/kurvo/ of an
// installed PREFIX/bin/kurvo, else the executable's directory.
TEST(ProgramDirectory, IsWhereTheProgramsFilesAre) {
  // The build folder wins when both places have the help file. The last case has it in
  // bin/share/kurvo/, which is not searched: the shared folder is looked for beside bin, not
  // inside it.
  struct Case {
    std::vector<std::string> helpFiles;  // where os2kurvo.hlp is
    std::string found;
  } cases[] = {
      {{"bin/"}, "bin/"}, {{"bin/", "share/kurvo/"}, "bin/"}, {{"share/kurvo/"}, "share/kurvo/"},
      {{}, "bin/"},       {{"bin/share/kurvo/"}, "bin/"},
  };
  for (const Case& c : cases) {
    TempDir prefix;
    // bin/ exists in each case, even where no help file is put into it.
    std::filesystem::create_directories(prefix.file("bin"));
    for (const std::string& at : c.helpFiles) {
      std::filesystem::create_directories(prefix.file(at));
      prefix.write(at + "os2kurvo.hlp", "");
    }
    EXPECT_EQ(programDirectoryFor(prefix.file("bin/")), prefix.file(c.found))
        << testing::PrintToString(c.helpFiles);
  }
  EXPECT_EQ(programDirectoryFor(""), "");
}

TEST_F(FilesTest, TempPathIsAPrivateDirectoryUnderTemp) {
  std::string base = dir.path() + "/base";
  mkdir(base.c_str(), 0755);
  // The blanks and the tab at the end of TEMP have to be dropped: the expected path below is built
  // from `base` without them.
  std::string withBlanks = base + "  \t";
  ScopedEnv temp("TEMP", withBlanks.c_str());
  ASSERT_TRUE(initTempPath());
  std::string privateDir = base + "/kurvo-" + std::to_string(geteuid());
  EXPECT_EQ(tempPath(), privateDir + "/editsys.tmp");
  struct stat status {};
  // lstat does not follow links, so a link to a directory would not pass as the directory itself.
  ASSERT_EQ(lstat(privateDir.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  chmod(privateDir.c_str(), 0755);  // loosened by someone: tightened again
  ASSERT_TRUE(initTempPath());
  lstat(privateDir.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(FilesTest, TempPathFallsBackToTmpdir) {
  std::string other = dir.path() + "/other";
  mkdir(other.c_str(), 0755);
  // A TEMP of nothing but blanks counts as not set, which lets TMPDIR decide.
  ScopedEnv temp("TEMP", "   ");
  ScopedEnv tmpdir("TMPDIR", other.c_str());
  ASSERT_TRUE(initTempPath());
  EXPECT_EQ(tempPath(), other + "/kurvo-" + std::to_string(geteuid()) + "/editsys.tmp");
}

TEST_F(FilesTest, TempPathRefusesADirectoryThatIsNotPrivate) {
  std::string base = dir.path() + "/shared";
  mkdir(base.c_str(), 0777);
  ScopedEnv temp("TEMP", base.c_str());
  std::string privateDir = base + "/kurvo-" + std::to_string(geteuid());

  std::string elsewhere = dir.path() + "/elsewhere";
  mkdir(elsewhere.c_str(), 0700);
  // The link leads to a directory of the same user with mode 0700, so its being a link is the one
  // thing left to refuse.
  ASSERT_EQ(symlink(elsewhere.c_str(), privateDir.c_str()), 0);
  EXPECT_FALSE(initTempPath());  // a link in its place
  // A refusal also clears the path set up by the fixture; otherwise openTempFile would go on using
  // the earlier place.
  EXPECT_EQ(tempPath(), "");
  EXPECT_EQ(openTempFile("w"), nullptr);

  if (geteuid() == 0) {  // only root can give a directory away
    unlink(privateDir.c_str());
    mkdir(privateDir.c_str(), 0700);
    // A real directory with mode 0700 this time, so that the owner alone is wrong.
    ASSERT_EQ(chown(privateDir.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(initTempPath());  // someone else's
  }
}

TEST_F(FilesTest, TheTemporaryFileIsNeverOpenedThroughALink) {
  std::string victim = dir.write("victim", "precious\n");
  std::string path = tempPath();
  ASSERT_FALSE(path.empty());
  // symlink fails when the name is taken, so a temporary file already there has to go first.
  unlink(path.c_str());
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  EXPECT_EQ(openTempFile("w"), nullptr);
  // Opening with "w" through the link would have emptied the target.
  EXPECT_EQ(readFile(victim), "precious\n");
}

TEST_F(FilesTest, ParkedStreamWritesToTheTemporaryFile) {
  ASSERT_TRUE(parkStream());
  std::fputs("parked\n", fileStream);
  // readFile opens the file by its path and sees just what has left the stream's buffer.
  std::fflush(fileStream);
  EXPECT_EQ(readFile(tempPath()), "parked\n");
  ASSERT_TRUE(parkStream());  // rewritten each time
  EXPECT_EQ(readFile(tempPath()), "");
}

// --- readLines ---------------------------------------------------------------------

TEST_F(FilesTest, TextFilesReadAsLines) {
  struct Case {
    std::string content;
    Texts lines;
  } cases[] = {
      {"", {" "}},                           // an empty file: one blank line
      {"a\nb\n", {"a", "b"}},                //
      {"a\nlast", {"a", "last"}},            // no line end after the last line
      {"a\tb\n", {"a        b"}},            // a tab is 8 blanks wherever it stands
      {"ab\t\tc", {"ab                c"}},  //
      {"x\r\ny\r\n", {"x\r", "y\r"}},        // CR LF: the bytes are kept
      {"\n\n", {"", ""}},                    //
      {std::string(600, 'q') + "\n", {std::string(600, 'q')}},  // longer than a read piece
  };
  for (const auto& c : cases) {
    LineRecord* lines = read(c.content, OPEN_READ_ONLY);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(linesOf(lines), c.lines) << c.content;
    // Numbers start at 0 with the top marker. "a\nb\n" gives 0 to 3, so `n` ends at 4 and the
    // message is "3".
    int32_t n = 0;
    for (LineRecord* r = lines; r; r = r->next, ++n) {
      EXPECT_EQ(r->number, n);
      EXPECT_EQ(r->flags, OPEN_READ_ONLY);
      EXPECT_EQ(r->changes, 0);
    }
    EXPECT_EQ(message, std::to_string(n - 1));  // the end marker's number
    freeLines(lines);
  }
}

TEST_F(FilesTest, ReadingStopsBelowTheLimit) {
  LineRecord* lines = read("1\n2\n3\n4\n5\n", 0, 3);
  EXPECT_EQ(linesOf(lines), (Texts{"1", "2"}));
  EXPECT_EQ(message, "3");
  freeLines(lines);

  // No stream at all reads like an empty file: top marker 0, one blank line, end marker 2.
  LineRecord* none = readLines(message, nullptr, 0);
  EXPECT_EQ(linesOf(none), Texts{" "});
  EXPECT_EQ(message, "2");
  freeLines(none);
}

TEST_F(FilesTest, BinaryFilesReadAsHexLinesOf32Bytes) {
  std::string bytes;
  // As 37 is odd, the 70 values all differ, so a lost or swapped byte shows. The first is a zero
  // byte, which would end a C string.
  for (int i = 0; i < 70; ++i) bytes += static_cast<char>(i * 37);
  LineRecord* lines = read(bytes, OPEN_BINARY);
  Texts hex = linesOf(lines);
  // 70 bytes are 32 + 32 + 6, and at two digits a byte the lines have 64, 64 and 12 characters.
  ASSERT_EQ(hex.size(), 3u);
  EXPECT_EQ(hex[0].size(), 64u);
  EXPECT_EQ(hex[1].size(), 64u);
  EXPECT_EQ(hex[2].size(), 12u);
  EXPECT_EQ(hex[2], bytesToHex(reinterpret_cast<const unsigned char*>(bytes.data()) + 64, 6));
  EXPECT_EQ(written(lines), bytes);

  ASSERT_EQ(hexToAltRep(lines->next), 0);
  EXPECT_EQ(written(lines), bytes);      // written as bytes from the alternate form too
  EXPECT_EQ(lines->next->text[0], '^');  // which stays shown
  freeLines(lines);
}

TEST_F(FilesTest, AReadErrorIsAFailureNotAShortBuffer) {
  // On Linux fopen opens a directory for reading without complaint, and the first read then fails,
  // which makes a read error easy to get.
  FILE* directory = std::fopen(dir.path().c_str(), "r");
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(readLines(message, directory, 0), nullptr);
  EXPECT_EQ(message, "unable to read file");
  std::fclose(directory);
}

// --- writeLines -------------------------------------------------------------------

TEST_F(FilesTest, LeadingBlanksAreCompressedWhenTabCompressIsOn) {
  // Each full group of 8 leading blanks becomes one tab and the rest stays: 16 give two tabs, 10
  // give a tab and two blanks, and 7 stay blanks.
  struct Case {
    int16_t compress;
    std::string line, written;
  } cases[] = {
      {1, std::string(16, ' ') + "x", "\t\tx"},
      {1, "x" + std::string(16, ' '), "x" + std::string(16, ' ')},
      {1, std::string(10, ' ') + "y", "\t  y"},
      {1, std::string(7, ' ') + "z", std::string(7, ' ') + "z"},
      {1, std::string(8, ' '), "\t"},
      {1, "        a        b", "\ta        b"},  // only blanks before the first non-blank
      {0, std::string(16, ' ') + "x", std::string(16, ' ') + "x"},
  };
  for (const auto& c : cases) {
    setting(&Settings::tab_compress, c.compress);
    LineRecord* lines = read(c.line);
    lines->next->changes = 1;  // only an edited line is compressed
    EXPECT_EQ(written(lines), c.written + "\n") << c.line;
    freeLines(lines);
  }
}

TEST_F(FilesTest, WritingClearsTheChangesOfTheWrittenLines) {
  LineRecord* lines = read("a\nb\n");
  for (LineRecord* r = lines; r; r = r->next) r->changes = 2;
  EXPECT_EQ(written(lines), "a\nb\n");
  EXPECT_EQ(lines->next->changes, 0);
  EXPECT_EQ(lines->next->next->changes, 0);
  freeLines(lines);

  LineRecord* empty = read("");
  EXPECT_EQ(written(empty), " \n");  // an empty file comes back as one blank line
  freeLines(empty);
}

TEST_F(FilesTest, WritingNothing) {
  EXPECT_NE(writeLines(message, nullptr, stdout), 0);
  EXPECT_EQ(message, "null list pointer");

  // Built by hand, because readLines puts a blank line between the markers even for an empty file.
  LineRecord* markersOnly = nullptr;
  LineRecord* cursor = nullptr;
  insertLine(cursor, markersOnly, kTopMarker, message, true);
  insertLine(cursor, markersOnly, kEndMarker, message, true);
  EXPECT_EQ(written(markersOnly), "");
  freeLines(markersOnly);
}

TEST_F(FilesTest, AFailedWriteKeepsTheChanges) {
  LineRecord* lines = read(std::string(5000, 'w') + "\n");
  lines->next->changes = 1;
  FILE* stream = std::fopen(dir.file("full").c_str(), "w");
  int status;
  {
    // The limit covers writeLines alone and is lifted before fclose. The 5001 bytes may sit in the
    // stream's buffer, so writeLines has to find the failure itself rather than leave it to the
    // closing.
    FileSizeLimit full(1000);
    status = writeLines(message, lines, stream);
  }
  std::fclose(stream);
  EXPECT_NE(status, 0);
  EXPECT_EQ(message, "unable to write to file");
  EXPECT_EQ(lines->next->changes, 1);
  freeLines(lines);
}

// --- openFile ----------------------------------------------------------------------

TEST_F(FilesTest, OpeningForReading) {
  uint8_t flags = 0;
  std::string missing = dir.file("missing.kvs");
  // -2 says that the file is not there, -1 below that it is there but cannot be opened.
  // openIntoRing makes a new buffer in the first case and fails in the second.
  EXPECT_EQ(openFile(missing.c_str(), flags, true, message), -2);
  EXPECT_EQ(message, "file " + missing + " not found");

  EXPECT_EQ(openFile(dir.path().c_str(), flags, true, message), -1);
  EXPECT_EQ(message, "unable to open " + dir.path());
  EXPECT_NE(fileStream, nullptr);  // parked on the temporary file

  std::string path = dir.write("a.kvs", "text\n");
  EXPECT_EQ(openFile(path.c_str(), flags, true, message), 0);
  EXPECT_EQ(flags, 0);
  char line[16] = {};
  EXPECT_NE(std::fgets(line, sizeof line, fileStream), nullptr);
  EXPECT_STREQ(line, "text\n");
}

TEST_F(FilesTest, ReadAndWriteRightsAreChecked) {
  // Opens the private directory to others, so that the check can reach the files after giving up
  // root.
  chmod(dir.path().c_str(), 0755);
  std::string secret = dir.write("secret", "x\n");
  std::string fixed = dir.write("fixed", "y\n");
  // Neither reading nor writing is allowed here, and only reading in the next file.
  chmod(secret.c_str(), 0000);
  chmod(fixed.c_str(), 0444);
  EXPECT_TRUE(asUnprivilegedUser([&] {
    std::string m;
    uint8_t flags = 0;
    bool unreadable =
        openFile(secret.c_str(), flags, true, m) == -1 && m == "no read permission for " + secret;
    // Lacking the right to write is no error when opening for reading; it shows in the flags,
    // which make the buffer read-only.
    bool readOnly = openFile(fixed.c_str(), flags, true, m) == 0 && flags == OPEN_READ_ONLY;
    bool unwritable =
        openFile(fixed.c_str(), flags, false, m) == -1 && m == "no write permission for " + fixed;
    return unreadable && readOnly && unwritable;
  }));
  // The refused opening for writing must not have emptied the file on its way.
  EXPECT_EQ(readFile(fixed), "y\n");
}

TEST_F(FilesTest, OverwriteWarnAsksBeforeWritingOverAFile) {
  std::string path = dir.write("keep", "old\n");
  std::vector<std::string> asked;
  bool answer = false;
  // Both variables are captured by reference: the list shows also when no question was asked, and
  // `answer` could be changed between calls.
  kurvo::test::answerQuestionsWith([&](const std::string& question) {
    asked.push_back(question);
    return answer;
  });
  uint8_t flags = 0;
  EXPECT_EQ(openFile(path.c_str(), flags, false, message), 0);  // off: no question
  EXPECT_TRUE(asked.empty());

  setting(&Settings::overwrite_warn, 1);
  std::string fresh = dir.file("fresh");
  EXPECT_EQ(openFile(fresh.c_str(), flags, false, message), 0);  // nothing to overwrite
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(openFile(path.c_str(), flags, false, message), -1);
  EXPECT_EQ(message, "File not writen");
  // One question in all: neither the opening with the setting off nor the one of a new file added
  // any.
  EXPECT_EQ(asked, Texts{"File already exists continue?"});
}

// --- openIntoRing --------------------------------------------------------------------

TEST_F(FilesTest, OpenOptionsChooseFlagsAndLines) {
  std::string path = dir.write("five", "1\n2\n3\n4\n5\n");
  struct Case {
    const char* options;
    uint8_t flags;
    Texts lines;
  } cases[] = {
      {"", 0, {"1", "2", "3", "4", "5"}},
      {"-r", OPEN_READ_ONLY, {"1", "2", "3", "4", "5"}},
      {"-f3", OPEN_READ_ONLY | OPEN_PARTIAL, {"3", "4", "5"}},
      {"-l4", OPEN_READ_ONLY | OPEN_PARTIAL, {"1", "2", "3"}},
      {"-f2 -l4", OPEN_READ_ONLY | OPEN_PARTIAL, {"2", "3"}},
      {"-r  -b", OPEN_READ_ONLY | OPEN_BINARY, {"310A320A330A340A350A"}},
      {"-x -r", OPEN_READ_ONLY, {"1", "2", "3", "4", "5"}},  // unknown words are skipped
      {"-f-5", OPEN_READ_ONLY | OPEN_PARTIAL, {"1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(open(path, c.options), 0) << c.options << ": " << message;
    EXPECT_STREQ(ring->name, path.c_str());
    EXPECT_EQ(ring->openFlags, c.flags) << c.options;
    EXPECT_EQ(linesOf(ring->lines), c.lines) << c.options;
    EXPECT_EQ(ring->lines->next->flags, c.flags);
    EXPECT_EQ(ring->lineNumber, 1);
    EXPECT_EQ(ring->savedColumn, 3);
    EXPECT_EQ(ring->savedRow, 2);
    // The end marker follows the last line, so five lines give 6, but the number is at least 3:
    // the single line of the binary case would give 2.
    EXPECT_EQ(ring->endNumber, std::max<int32_t>(3, static_cast<int32_t>(c.lines.size()) + 1));
  }
  // The same path was opened each time, and each opening added a record of its own.
  EXPECT_EQ(countLines(ring), static_cast<int32_t>(std::size(cases)));
}

TEST_F(FilesTest, AMissingFileOpensAsANewBufferAndIsMadeOnSave) {
  std::string path = dir.file("new.kvs");
  // Succeeds although openFile answers -2 for such a name: here a missing file starts an empty
  // buffer.
  ASSERT_EQ(open(path), 0);
  EXPECT_EQ(linesOf(ring->lines), Texts{" "});
  EXPECT_EQ(ring->endNumber, 3);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  EXPECT_EQ(readFile(path), "");  // the blank line is not the user's
}

TEST_F(FilesTest, AFailedOpenLeavesTheRingAsItWas) {
  ASSERT_EQ(open(dir.write("first", "1\n")), 0);
  FileRecord* first = ring;
  // openIntoRing reports this failure as 255, where openFile itself returns -1.
  EXPECT_EQ(open(dir.path()), 255);
  EXPECT_EQ(message, "unable to open " + dir.path());
  EXPECT_EQ(ring, first);
  EXPECT_EQ(countLines(ring), 1);
}

// A new file can only be made in a folder that is there: a path in a missing
// folder (or below a plain file) fails as a file that cannot be opened.
TEST_F(FilesTest, AMissingFolderFailsTheOpen) {
  ASSERT_EQ(open(dir.write("first", "1\n")), 0);
  FileRecord* first = ring;
  // `first` is a plain file, so the second path fails because a part of it is no directory, the
  // other two because a folder is missing.
  for (const std::string& path :
       {dir.file("none/x.kvs"), dir.file("first/x.kvs"), std::string("/nonexistent/x.kvs")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(open(path), 255);
    EXPECT_EQ(message, "unable to open " + path);
    EXPECT_EQ(ring, first);
  }
  EXPECT_EQ(countLines(ring), 1);
}

TEST_F(FilesTest, AFailedReadTakesTheRecordOutAgain) {
  ASSERT_EQ(open(dir.write("first", "1\n")), 0);
  FileRecord* first = ring;
  std::string path = dir.write("long", std::string(2000, 'x') + "\n");
  int status;
  {
    // Small requests still succeed, so the record gets into the ring, and the line of 2000
    // characters is the first thing to fail. The block ends before the checks, which allocate
    // memory themselves.
    kurvo::test::FailAllocations fail(1000);
    status = open(path);
  }
  EXPECT_EQ(status, 255);
  EXPECT_EQ(message, "out of dynamic memory");
  EXPECT_EQ(ring, first);
  EXPECT_EQ(countLines(ring), 1);
}

TEST_F(FilesTest, DuplicatesAreReportedByTheirWholeName) {
  // The later insertion becomes `ring`, so a.kvs stands at the front and its `next` is data.kvs.
  for (const char* name : {"data.kvs", "a.kvs"}) ASSERT_EQ(ringInsert(ring, name, message), 0);
  FileRecord* data = ring->next;  // the walk meets data.kvs first
  EXPECT_NE(checkDuplicate("a.kvs", data, message), 0);
  EXPECT_EQ(message, "duplicate of a.kvs loaded");
  // "ta.kvs" is the end of "data.kvs", and "a" the start of "a.kvs"; a comparison by parts would
  // report both.
  EXPECT_EQ(checkDuplicate("ta.kvs", data, message), 0);
  EXPECT_EQ(checkDuplicate("a", data, message), 0);  // only a part of the names
  EXPECT_EQ(checkDuplicate("a.kvs", nullptr, message), 0);
}

TEST_F(FilesTest, TheConfigurationFileOpensFromTheGivenDirectory) {
  // The file name is appended as it is, so the directory has to end in a slash.
  std::string directory = dir.path() + "/";
  // Unlike an ordinary opening, a missing configuration file makes no new buffer, and the ring
  // stays empty.
  EXPECT_EQ(openConfigBuffer(ring, message, {}, directory), -2);
  EXPECT_EQ(message, "file " + directory + "kurvo.cfg not found");
  EXPECT_EQ(ring, nullptr);

  dir.write("kurvo.cfg", "tab_size 4\n\tindent 2\n");
  ASSERT_EQ(openConfigBuffer(ring, message, {1, 1}, directory), 0);
  EXPECT_EQ(ring->name, directory + "kurvo.cfg");  // saved where it was read
  EXPECT_EQ(linesOf(ring->lines), (Texts{"tab_size 4", "        indent 2"}));
  EXPECT_EQ(ring->openFlags, 0);
}

// --- saveBuffer ----------------------------------------------------------------------

TEST_F(FilesTest, SavingReplacesTheFileAndKeepsItsPermissions) {
  std::string path = dir.write("script.kvs", "old line\r\nsecond\r\n");
  chmod(path.c_str(), 0640);
  ino_t before = inodeOf(path);
  ASSERT_EQ(open(path), 0);
  // The list starts with the top marker, so the first line of the file is the one after it.
  LineRecord* first = ring->lines->next;
  // The record owns its text, and the fixture later frees the list, so the new text has to come
  // from allocText and the old one go through freeText.
  freeText(first->text);
  first->text = allocText("new line");
  first->changes = 1;

  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  // The text put in has no CR, yet its line ends in CR LF: the save gives it the line end used in
  // the file.
  EXPECT_EQ(readFile(path), "new line\r\nsecond\r\n");
  EXPECT_NE(inodeOf(path), before);  // a new file took the old one's place
  struct stat status {};
  stat(path.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(first->changes, 0);
  // No helper file may remain; "temp" belongs to the fixture.
  EXPECT_EQ(entriesOf(dir.path()), (Texts{"script.kvs", "temp"}));
}

TEST_F(FilesTest, SavingThroughALinkReplacesItsTarget) {
  mkdir(dir.file("real").c_str(), 0755);
  std::string target = dir.write("real/target.kvs", "old\n");
  std::string link = dir.file("link.kvs");
  // A relative target is resolved from the link's own directory, not from the current one, so the
  // path starts at real/.
  ASSERT_EQ(symlink("real/target.kvs", link.c_str()), 0);
  ino_t before = inodeOf(target);
  ASSERT_EQ(open(link), 0);
  // One character is overwritten, turning "old" into "nld"; the length and the allocation stay the
  // same.
  ring->lines->next->text[0] = 'n';
  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  struct stat status {};
  lstat(link.c_str(), &status);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(readFile(target), "nld\n");
  EXPECT_NE(inodeOf(target), before);  // replaced whole, not rewritten
  // The new file has to end up beside the target, and nothing else may be left there.
  EXPECT_EQ(entriesOf(dir.file("real")), Texts{"target.kvs"});
}

TEST_F(FilesTest, AFileWithOtherNamesIsWrittenInPlace) {
  std::string path = dir.write("one", "old\n");
  std::string other = dir.file("two");
  // A hard link: replacing `path` by a new file would leave this second name with the old
  // contents.
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  ASSERT_EQ(open(path), 0);
  ring->lines->next->text[0] = 'n';
  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  EXPECT_EQ(readFile(other), "nld\n");  // both names still share the file
}

TEST_F(FilesTest, AFullDiskLeavesTheOldFileAndTheChanges) {
  std::string path = dir.write("big.kvs", "old content\n");
  ASSERT_EQ(open(path), 0);
  LineRecord* cursor = ring->lines->next;
  std::string line(100, 'b');
  // A hundred lines of 101 bytes make over 10000, well beyond the limit of 4096 set below.
  for (int i = 0; i < 100; ++i) insertLine(cursor, ring->lines, line.c_str(), message, true);
  // The end marker has no `next`, so the loop stops before it and marks just the lines of the
  // file.
  for (LineRecord* r = ring->lines->next; r->next; r = r->next) r->changes = 1;
  int status;
  {
    FileSizeLimit full(4096);
    status = saveBuffer(ring, message);
  }
  EXPECT_NE(status, 0);
  // A save adds the system's reason to the message that writeLines gives by itself.
  EXPECT_EQ(message, "unable to write to file: File too large");
  EXPECT_EQ(readFile(path), "old content\n");
  // The lines still count as edited, so the buffer is not taken for saved.
  EXPECT_EQ(ring->lines->next->changes, 1);
  EXPECT_EQ(entriesOf(dir.path()), (Texts{"big.kvs", "temp"}));
  EXPECT_NE(fileStream, nullptr);  // parked again
}

TEST_F(FilesTest, InAnUnwritableDirectoryTheFileIsWrittenInPlace) {
  chmod(dir.path().c_str(), 0755);
  std::string locked = dir.path() + "/locked";
  mkdir(locked.c_str(), 0755);
  std::string path = dir.write("locked/file.kvs", "old\n");
  chmod(path.c_str(), 0666);
  // Others may write the file but can make nothing in its directory, which leaves writing in place
  // as the way to save. The lock comes last, since the file had to be made first.
  chmod(locked.c_str(), 0555);
  ino_t before = inodeOf(path);
  // Root is not held back by permission bits, so the save has to run without its rights.
  EXPECT_TRUE(asUnprivilegedUser([&] {
    FileRecord* file = nullptr;
    std::string m;
    if (openIntoRing(file, path.c_str(), "", m) != 0) return false;
    file->lines->next->text[0] = 'n';
    bool saved = saveBuffer(file, m) == 0;
    freeLines(file->lines);
    ringRemove(file, m);
    return saved;
  }));
  EXPECT_EQ(readFile(path), "nld\n");
  // The same number shows that the file was rewritten and not replaced.
  EXPECT_EQ(inodeOf(path), before);
}

// However a save writes the file, one that cannot be completed leaves the
// file's bytes as they were, nothing beside it, and the buffer changed.
TEST_F(FilesTest, AFailedSaveLeavesTheWholeFileWhereverItIsWritten) {
  struct FullCase {
    const char* name;
    bool secondName;     // a hard link: written in place
    bool lockDirectory;  // a directory that cannot be written: in place
  };
  const FullCase cases[] = {
      {"replaced by a new file", false, false},
      {"with a second name", true, false},
      {"in a directory that cannot be written", false, true},
  };
  chmod(dir.path().c_str(), 0755);
  const std::string old = "old content\nsecond line of it\n";
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sub = dir.file(c.name);
    mkdir(sub.c_str(), 0777);
    // The umask cuts the mode given to mkdir, while chmod sets it in full. A check that has given
    // up root needs the write bit for others to make a file here.
    chmod(sub.c_str(), 0777);
    std::string path = dir.write(std::string(c.name) + "/f.kvs", old);
    chmod(path.c_str(), 0666);
    if (c.secondName) {
      ASSERT_EQ(link(path.c_str(), (sub + "/g.kvs").c_str()), 0);
    }
    // Locked after the file and its second name have been made, as neither could be made
    // afterwards.
    if (c.lockDirectory) chmod(sub.c_str(), 0555);
    // Taken once the directory is complete, so that a helper file left by the failed save would
    // show as a difference.
    Texts entries = entriesOf(sub);
    std::string why;
    EXPECT_TRUE(asUnprivilegedUser([&] {
      FileRecord* file = nullptr;
      if (openIntoRing(file, path.c_str(), "", why) != 0) return false;
      LineRecord* cursor = file->lines->next;
      std::string line(100, 'b');
      // Over 10000 bytes against a limit of 2048, so the save cannot be completed by any of the
      // three ways.
      for (int i = 0; i < 100; ++i) insertLine(cursor, file->lines, line.c_str(), why, true);
      for (LineRecord* r = file->lines->next; r->next; r = r->next) r->changes = 1;
      int status;
      {
        FileSizeLimit full(2048);
        status = saveBuffer(file, why);
      }
      // Read before the list is freed, because the result is put together afterwards.
      bool kept = file->lines->next->changes == 1;
      freeLines(file->lines);
      std::string ignored;
      ringRemove(file, ignored);
      // All conditions go into one bool, since a child process can pass on no more. `why` is
      // printed by the parent, where it stays empty when the check ran in a child.
      return status != 0 && kept && why == "unable to write to file: File too large";
    })) << why;
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(entriesOf(sub), entries);
    // Files can be removed only from a directory that can be written, so it is unlocked for the
    // clean-up.
    chmod(sub.c_str(), 0777);
  }
}

TEST_F(FilesTest, ASaveInPlaceThatShortensTheFileCutsItsOldEnd) {
  std::string path = dir.write("one", "a long first line\nand a second\n");
  // The second name makes the save write in place, where a shorter text does not shorten the file
  // by itself.
  ASSERT_EQ(link(path.c_str(), dir.file("two").c_str()), 0);
  ASSERT_EQ(open(path), 0);
  LineRecord* cursor = ring->lines->next;
  removeLine(cursor, ring->lines, message);
  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  // The file goes from 31 bytes to 13. Without the cut, the last 18 old bytes would still follow
  // the new line.
  EXPECT_EQ(readFile(dir.file("two")), "and a second\n");
}

TEST_F(FilesTest, ReadOnlyBuffersAreNotSaved) {
  std::string path = dir.write("five", "1\n2\n3\n4\n5\n");
  for (const char* options : {"-r", "-f2"}) {
    ASSERT_EQ(open(path, options), 0);
    EXPECT_NE(saveBuffer(ring, message), 0);
    EXPECT_EQ(message, "read only");
  }
  EXPECT_EQ(readFile(path), "1\n2\n3\n4\n5\n");
}

TEST_F(FilesTest, ARefusedOverwriteLeavesTheFile) {
  std::string path = dir.write("keep", "old\n");
  ASSERT_EQ(open(path), 0);
  ring->lines->next->changes = 1;
  setting(&Settings::overwrite_warn, 1);
  kurvo::test::answerQuestionsWith([](const std::string&) { return false; });
  // A refusal is reported like a failure, and the line stays marked as changed, so the same buffer
  // can be saved again below.
  EXPECT_EQ(saveBuffer(ring, message), -1);
  EXPECT_EQ(message, "File not writen");
  EXPECT_EQ(readFile(path), "old\n");
  EXPECT_EQ(ring->lines->next->changes, 1);

  // Installing new windows replaces the refusing ones, and the second save of the same buffer then
  // goes through.
  kurvo::test::answerQuestionsWith([](const std::string&) { return true; });
  ring->lines->next->text[0] = 'n';
  EXPECT_EQ(saveBuffer(ring, message), 0);
  EXPECT_EQ(readFile(path), "nld\n");
}

TEST_F(FilesTest, AFoldedBufferIsSavedWhole) {
  std::string path = dir.write("fold.kvs", "main\n  body\nend\n");
  ASSERT_EQ(open(path), 0);
  // Set up by hand as a folded buffer: the full list moves to `unfoldedLines`, and `lines` becomes
  // a separate copy for display. The save has to take the full list, or lines hidden by the fold
  // would be lost from the file. The fixture frees both lists.
  ring->unfoldedLines = ring->lines;
  ring->lines = foldedCopy(message, ring->unfoldedLines->next, nullptr, 0);
  ASSERT_EQ(saveBuffer(ring, message), 0) << message;
  EXPECT_EQ(readFile(path), "main\n  body\nend\n");
}

}  // namespace
