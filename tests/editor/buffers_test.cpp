// Buffers, folded views, protections, place marks, requests and the
// configuration written at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/help_buffer.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "platform/window_services.h"
#include "support/editor_harness.h"
#include "text/config.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace {

using kurvo::test::EditorHarness;
using kurvo::test::typed;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

std::string right(int n) { return std::string("r") + static_cast<char>(n); }

TEST(FoldedView, FirstColumnLinesAndBack) {
  EditorHarness h;
  h.startWith("a\n  b\nc\n  d\ne");
  h.keys("#2#2^V");
  EXPECT_EQ(h.lines(), (Lines{"a", "c", "e"}));
  EXPECT_EQ(h.lineNumber(), 3);
  EXPECT_NE(h.statusLine().find("t.txt - folded"), std::string::npos);
  h.keys(typed("x") + "^X^K%S^J%J%Y");  // a folded view is read only
  EXPECT_EQ(h.lines(), (Lines{"a", "c", "e"}));
  h.keys("#2^V");  // back, on the line of that number
  EXPECT_EQ(h.lines(), (Lines{"a", "  b", "c", "  d", "e"}));
  EXPECT_EQ(h.lineNumber(), 5);
}

TEST(FoldedView, ChangedLines) {
  EditorHarness h;
  h.startWith("a\nb\nc\nd");
  h.keys("#2" + typed("B") + "#2#2#7" + typed("D") + "#8%V");
  EXPECT_EQ(h.lines(), (Lines{"B", "D"}));
  h.keys("%V");
  EXPECT_EQ(h.lines(), (Lines{"a", "B", "c", "D"}));
}

TEST(Protection, StructuralCommandsRefuseOnReadOnlyAndMarkerLines) {
  struct Case {
    const char* name;
    const char* options;
    std::string keys;
  };
  const Case cases[] = {
      {"read only: typing", "-r", typed("x")},
      {"read only: delete line", "-r", "^X^?"},
      {"read only: split", "-r", right(1) + "^K%S"},
      {"read only: join", "-r", "^J%J"},
      {"read only: undelete", "-r", "%Y"},
      {"top marker", "", "#8" + typed("x") + "^X^K%S^J%J"},
      {"end marker", "", "#2#2" + typed("x") + "^X^K%S^J%J%Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("t.txt", "ab\ncd\n");
    h.start({{"t.txt", c.options}});
    h.keys("^X^U");  // a deletion for Alt+Y (refused when read only)
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), (Lines{"ab", "cd"}));
    EXPECT_EQ(kurvo::findLine(h.current()->lines, 0)->text, std::string(kurvo::kTopMarker));
    h.takeMessages();
  }
}

TEST(Buffers, NextPrevKeepEachPosition) {
  EditorHarness h;
  h.write("a.txt", "a1\na2\na3\n");
  h.write("b.txt", "b1\nb2\n");
  h.start({{"a.txt", ""}, {"b.txt", ""}});
  h.keys("#2#2#6");
  h.keys("^N");
  EXPECT_EQ(h.current()->name, std::string("b.txt"));
  EXPECT_EQ(h.lineNumber(), 1);
  h.keys("#2^P");
  EXPECT_EQ(h.current()->name, std::string("a.txt"));
  EXPECT_EQ(h.lineNumber(), 3);
  EXPECT_EQ(h.column(), 1);
  h.keys("%P");  // the last position: b.txt line 2
  EXPECT_EQ(h.current()->name, std::string("b.txt"));
  EXPECT_EQ(h.lineNumber(), 2);
  h.keys("%P");  // and back
  EXPECT_EQ(h.current()->name, std::string("a.txt"));
  EXPECT_EQ(h.lineNumber(), 3);
}

TEST(Buffers, PlaceMarksCycleAndQuitForgetsThem) {
  EditorHarness h;
  h.write("a.txt", "1\n2\n3\n4\n");
  h.write("b.txt", "x\n");
  h.start({{"a.txt", ""}, {"b.txt", ""}});
  h.keys("#2^A");
  EXPECT_EQ(h.statusLine().substr(0, 14), "Place mark set");
  h.keys("#2#2^L");
  EXPECT_EQ(h.lineNumber(), 2);
  h.keys("^A");
  EXPECT_EQ(h.statusLine().substr(0, 18), "Place mark cleared");
  h.keys("^N^A^P");  // a mark in b.txt; quitting b.txt forgets it
  h.keys("^N^Q");
  EXPECT_EQ(h.current()->name, std::string("a.txt"));
  EXPECT_EQ(kurvo::editorState.placeMarks, nullptr);
}

TEST(Buffers, SaveAndQuit) {
  EditorHarness h;
  h.startWith("abc");
  h.keys(typed("x") + "#2^W");
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "xbc\n");
  EXPECT_EQ(h.current()->changed, 0);
  h.keys("^Q");  // unchanged: no question
  EXPECT_TRUE(h.finished());
}

// Makes a file that this process can neither write nor replace, for the
// object's life.  Root, whom permission bits do not stop, makes it immutable
// (chattr +i); anyone else takes the write permission from the file and its
// directory.
class UnwritableFile {
 public:
  explicit UnwritableFile(std::string path) : path_(std::move(path)) {
    directory_ = std::filesystem::path(path_).parent_path().string();
    if (geteuid() == 0) {
      immutable_ = setImmutable(true);
    } else {
      chmod(path_.c_str(), 0444);
      chmod(directory_.c_str(), 0555);
    }
  }
  ~UnwritableFile() {
    if (immutable_) setImmutable(false);
    chmod(directory_.c_str(), 0755);
    chmod(path_.c_str(), 0644);
  }
  // Whether writing the file really fails.
  bool holds() const {
    int fd = open(path_.c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
    return fd < 0;
  }

 private:
  bool setImmutable(bool on) const {
    int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }
  std::string path_;
  std::string directory_;
  bool immutable_ = false;
};

// Ctrl+W on a file that cannot be written: the message is shown, the buffer
// stays changed, the file keeps what it had, and the keys a macro still had
// to give are dropped.
TEST(Buffers, AFailedSaveKeepsTheChangesAndStopsTheMacro) {
  EditorHarness h;
  h.write("t.txt", "abc\n");
  h.start({{"t.txt", ""}});
  h.keys("%T^W" + typed("y") + "%T$1");  // F1: save, then type "y"
  ASSERT_EQ(h.lines(), (Lines{"ybc"}));
  ASSERT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "abc\n");
  UnwritableFile locked(h.dir().file("t.txt"));
  ASSERT_TRUE(locked.holds()) << "this machine lets the test write the file";

  h.keys("$1");  // the save fails; the "y" after it is not typed
  Messages shown = h.takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].empty());
  EXPECT_EQ(h.lines(), (Lines{"ybc"}));
  EXPECT_NE(h.current()->changed, 0);
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "abc\n");
  EXPECT_FALSE(kurvo::editorState.replaying);

  h.keys("^W");  // and once more, without a macro
  EXPECT_EQ(h.takeMessages().size(), 1u);
  EXPECT_NE(h.current()->changed, 0);
}

// A save asks before it writes over a file that is not as the buffer last
// read or wrote it: No leaves the file and the buffer changed, Yes writes.
TEST(Buffers, ASaveAsksWhenTheFileOnDiskIsNotTheBuffers) {
  struct DiskCase {
    const char* name;
    std::function<void(EditorHarness&)> meanwhile;  // after the edit, before ^W
    std::string file;                               // the file saved
    std::string question;
  };
  auto replaced = [](EditorHarness& h) {
    h.write("new.tmp", "cba\n");
    std::filesystem::rename(h.dir().file("new.tmp"), h.dir().file("t.txt"));
  };
  const DiskCase cases[] = {
      {"changed by another program", [](EditorHarness& h) { h.write("t.txt", "longer\n"); },
       "t.txt", "File changed on disk; overwrite?"},
      {"replaced by another file", replaced, "t.txt", "File changed on disk; overwrite?"},
      {"renamed onto an existing file",
       [](EditorHarness& h) {
         h.write("o.txt", "other\n");
         h.keys("^[" + typed("r o.txt") + "^M");
       },
       "o.txt", "File already exists continue?"},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith("abc");
    h.keys(typed("x") + "#2#8");
    c.meanwhile(h);
    std::string onDisk = kurvo::test::readFile(h.dir().file(c.file));
    h.answer(c.question, false);
    h.keys("^W");
    EXPECT_EQ(h.takeMessages(), Messages{"File not writen"});
    EXPECT_EQ(kurvo::test::readFile(h.dir().file(c.file)), onDisk);
    EXPECT_NE(h.current()->changed, 0);
    h.answer(c.question, true);
    h.keys("^W");
    EXPECT_EQ(kurvo::test::readFile(h.dir().file(c.file)), "xbc\n");
    EXPECT_EQ(h.current()->changed, 0);
    h.answer(c.question, false);
    h.keys(typed("y") + "#2#8^W");  // its own file now: no question
    EXPECT_EQ(kurvo::test::readFile(h.dir().file(c.file)), "xyc\n");
  }
}

TEST(Buffers, ANewBufferAsksWhenItsFileHasAppeared) {
  EditorHarness h;
  h.start({{"n.txt", ""}});
  h.write("n.txt", "made meanwhile\n");
  h.answer("File already exists continue?", false);
  h.keys(typed("z") + "^W");
  EXPECT_EQ(h.takeMessages(), Messages{"File not writen"});
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("n.txt")), "made meanwhile\n");
}

TEST(Requests, PasteOpenSaveAsAndTheMultiplier) {
  EditorHarness h;
  h.write("other.txt", "o\n");
  h.startWith("a\nb");
  h.request({kurvo::RequestKind::PASTE_TEXT, {}, "x\r\ny"});
  EXPECT_EQ(h.lines(), (Lines{"a", "x", "y", "b"}));
  h.keys("^U");
  EXPECT_EQ(h.lines(), (Lines{"a", "b"}));
  EXPECT_EQ(h.lineNumber(), 2);  // on the line after the pasted ones

  h.request({kurvo::RequestKind::OPEN_FILES, {"other.txt"}, "-r"});
  EXPECT_EQ(h.current()->name, std::string("other.txt"));
  EXPECT_TRUE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  h.request({kurvo::RequestKind::GO_TO_BUFFER, {}, "t.txt"});
  EXPECT_EQ(h.current()->name, std::string("t.txt"));

  h.request({kurvo::RequestKind::SAVE_AS, {}, "copy.txt"});
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("copy.txt")), "a\nb\n");

  kurvo::EditorRequest multiplier{kurvo::RequestKind::SET_MULTIPLIER};
  multiplier.number = 3;
  h.request(multiplier);
  h.keys("_z");  // the key after the request is the one repeated
  EXPECT_EQ(h.lines(), (Lines{"a", "zzz"}));
}

TEST(Requests, CoordinatesReplaceThePairAtTheCursor) {
  EditorHarness h(20, 5);
  std::string seen;
  int index = -1;
  h.startWith("    moveto(1.0,2.0);");
  h.keys("#0#1");  // the end of the line, scrolled
  ASSERT_GT(h.current()->hScroll, 0);
  h.keys("#T#T#T");  // back to the pair (";" and ")" count as words), still scrolled
  ASSERT_GT(h.current()->hScroll, 0);
  ASSERT_EQ(h.column(), 11);
  int at = h.column();
  // The plot window's text of its last double click: delete 7, then the pair.
  h.setCoordinateText([&](const std::string& line, int cursor) {
    seen = line;
    index = cursor;
    return std::string("d7 3.5,4.5");
  });
  h.keys("&P");
  EXPECT_EQ(seen, "    moveto(1.0,2.0);");  // the whole line
  EXPECT_EQ(index, at);
  EXPECT_EQ(h.text(), "    moveto(3.5,4.5);");
}

// The commands' output files in the harness's temporary directory.
int commandOutputsLeft(const EditorHarness& h) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(h.dir().file("temp")))
    count += entry.path().filename().string().rfind("command-", 0) == 0;
  return count;
}

TEST(Buffers, ACommandsOutputIsShownReadOnly) {
  EditorHarness h;
  h.startWith("a");
  h.keys("&Q");  // no command has ended: nothing to show
  EXPECT_EQ(h.bufferNames(), (Lines{"t.txt"}));
  h.request({kurvo::RequestKind::COMMAND_LINE, {}, "printf 'out 1\\nout 2\\n'"});
  ASSERT_TRUE(h.awaitEvent([](const kurvo::EditorSnapshot& s) { return s.buffers.size() == 2; }));
  EXPECT_EQ(h.lines(), (Lines{"out 1", "out 2"}));
  EXPECT_TRUE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  h.keys("^Q");
  // Only blanks: nothing to show, and the output file goes once the editor
  // has handled the command's end.
  h.request({kurvo::RequestKind::COMMAND_LINE, {}, "echo '   '; touch done"});
  ASSERT_TRUE(h.awaitEvent([&](const kurvo::EditorSnapshot&) {
    return std::filesystem::exists("done") && commandOutputsLeft(h) == 0;
  }));
  EXPECT_EQ(h.bufferNames(), (Lines{"t.txt"}));
  h.request({kurvo::RequestKind::COMMAND_LINE, {}, "echo next"});
  ASSERT_TRUE(h.awaitEvent([](const kurvo::EditorSnapshot& s) { return s.buffers.size() == 2; }));
  EXPECT_EQ(h.bufferNames().size(), 2u);
  EXPECT_EQ(h.lines(), (Lines{"next"}));
}

TEST(Buffers, AltAShowsABinaryBufferInItsOtherForm) {
  EditorHarness h;
  h.write("b.bin", std::string("A\xff\r", 3));
  h.write("t.txt", "text\n");
  h.start({{"b.bin", "-b"}, {"t.txt", ""}});
  EXPECT_EQ(h.lines(), (Lines{"41FF0D"}));
  h.keys("%A");
  EXPECT_EQ(h.lines(), (Lines{"_A_\xff^M"}));
  h.keys("%A");
  EXPECT_EQ(h.lines(), (Lines{"41FF0D"}));
  h.keys("^N%A");
  EXPECT_EQ(h.takeMessages(), (Messages{"active only in binary mode"}));
}

// What undo and redo give back is shown in the form the buffer has now, so
// that a save writes the file's bytes whichever form the change was made in.
TEST(Buffers, UndoAndRedoAfterAltAKeepTheBytes) {
  const std::string bytes = std::string("A\xff\r", 3) + std::string(37, 'x');  // two lines
  const struct {
    const char* keys;
    std::string saved;
  } cases[] = {
      {"_1%A^U^W", bytes},                       // a changed line
      {"^X%A^U^W", bytes},                       // deleted lines
      {"_1%A^U%A^W", bytes},                     // and back to hex
      {"_1^U%A^R^W", "\x11" + bytes.substr(1)},  // a redone change
      {"^X^U%A^R^W", bytes.substr(32)},          // a redone deletion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorHarness h;
    h.write("b.bin", bytes);
    h.start({{"b.bin", "-b"}});
    h.keys(c.keys);
    EXPECT_EQ(kurvo::test::readFile(h.dir().file("b.bin")), c.saved);
  }
}

TEST(Snapshot, TellsTheWindowsWhatTheMenusNeed) {
  EditorHarness h;
  h.write("b.txt", "b\n");
  h.write("t.txt", "(a)\nb\n");
  h.start({{"t.txt", ""}, {"b.txt", "-r"}});
  auto s = kurvo::editorSnapshot();
  EXPECT_TRUE(s->idle);
  ASSERT_EQ(s->buffers.size(), 2u);
  EXPECT_EQ(s->buffers[1].name, "b.txt");
  EXPECT_TRUE(s->buffers[1].openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_TRUE(s->bracketUnderCursor);
  EXPECT_FALSE(s->undoAvailable);
  h.keys(typed("x") + "#2");
  s = kurvo::editorSnapshot();
  EXPECT_TRUE(s->undoAvailable);
  EXPECT_FALSE(s->restoreAvailable);  // the change is of line 1
  EXPECT_EQ(s->lineNumber, 2);
  EXPECT_EQ(s->buffers[0].changed, 1);
  h.keys("#8");
  EXPECT_TRUE(kurvo::editorSnapshot()->restoreAvailable);
  EXPECT_EQ(kurvo::editorSnapshot()->workingCopy, "xa)");
}

TEST(Snapshot, AMenuCommandIsOneQueueEntry) {
  EditorHarness h;
  h.startWith("abc");
  h.keys(typed("z") + "#2");
  // The menu's Save: the map off, Save with screen output, the map on.
  uint64_t after = kurvo::editorSnapshot()->generation;
  kurvo::putSequence(kurvo::KEY_MAP_OFF, {kurvo::KEY_MAP_ON, kurvo::ctrlKey('W')});
  ASSERT_TRUE(kurvo::waitForSnapshot(
      [after](const kurvo::EditorSnapshot& s) { return s.idle && s.generation > after; },
      std::chrono::seconds(20)));
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "zbc\n");
  EXPECT_TRUE(kurvo::editorState.keyMapActive);
}

TEST(Config, WrittenAtTheLastQuitOnlyWhenSomethingChanged) {
  {
    EditorHarness h;
    h.startWith("a");
    h.keys("^Q");
    EXPECT_TRUE(h.finished());
    EXPECT_FALSE(std::filesystem::exists(h.dir().file("kurvo.cfg")));
  }
  EditorHarness h;
  h.startWith("a");
  h.answer("Quit without saving?", true);
  h.keys("%T_q_r%T$5^Q");
  EXPECT_TRUE(h.finished());
  std::string written = kurvo::test::readFile(h.dir().file("kurvo.cfg"));
  EXPECT_NE(written.find("\n$5 _q_r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n$1 _ \n"), std::string::npos) << written;
  EXPECT_EQ(written.find("include_path"), std::string::npos);
  // Read back, the slot is the same.
  kurvo::setMacroSlot(4, {});
  kurvo::loadSettings(kurvo::builtinNames());
  EXPECT_EQ(kurvo::macroSlot(4), (kurvo::KeyCodes{kurvo::charKey('q'), kurvo::charKey('r')}));
}

TEST(HelpBuffer, DescriptionsBesideTheKeyNames) {
  EditorHarness h;
  h.writeProgramFile("kuedit.hlp", "* KEYS\n^W        save the file\n  %J^J join\n");
  kurvo::FileRecord* ring = nullptr;
  kurvo::Message message;
  ASSERT_EQ(kurvo::openHelpBuffer(ring, message), 0) << message;
  Lines lines = h.linesOf(ring);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  KEYS");
  EXPECT_EQ(lines[1],
            std::string("save the file") + std::string(27, ' ') + "CtrlW" + std::string(35, ' '));
  EXPECT_EQ(lines[2].substr(40, 12), "AltJ CtrlJ  ");
  EXPECT_TRUE(ring->openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_EQ(std::string(ring->lines->text), kurvo::kTopMarker);
  kurvo::freeLines(ring->lines);
  kurvo::freeLines(ring);
}

TEST(HelpBuffer, ShowsTheMappedKeys) {
  EditorHarness h;
  h.writeProgramFile("kuedit.hlp", "^W save\n");
  h.writeProgramFile("editkey.map", "^W ^K_W\n");
  h.write("kurvo.cfg", "key_map 1\n");
  h.startWith("a");
  kurvo::FileRecord* ring = nullptr;
  kurvo::Message message;
  ASSERT_EQ(kurvo::openHelpBuffer(ring, message), 0) << message;
  EXPECT_EQ(h.linesOf(ring)[0].substr(40, 8), "CtrlK W ");
  kurvo::freeLines(ring->lines);
  kurvo::freeLines(ring);
}

}  // namespace

namespace {

// Save As renames as the command line's "r" does: the new file is no longer
// read only, and what is saved under the new name is the buffer.
TEST(Requests, SaveAsRenamesAsTheCommandLineDoes) {
  EditorHarness h;
  h.write("ro.txt", "r\n");
  h.startWith("a");
  h.request({kurvo::RequestKind::OPEN_FILES, {"ro.txt"}, "-r"});
  ASSERT_TRUE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  h.request({kurvo::RequestKind::SAVE_AS, {}, "mine.txt"});
  EXPECT_EQ(std::string(h.current()->name), "mine.txt");
  EXPECT_FALSE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_EQ(h.current()->changed, 0);
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("mine.txt")), "r\n");
  h.keys("_x");  // the renamed buffer may be edited
  EXPECT_EQ(h.lines(), (Lines{"x"}));
  h.answer("mine.txt has been changed. Save it?", false);
}

// A Save As that writes nothing (the overwrite declined, a folder that is
// not there) leaves the buffer's name, protection and changed state as they
// were, and the status line shows that name again.
TEST(Requests, FailedSaveAsKeepsTheBufferAsItWas) {
  struct Case {
    const char* name;
    const char* options;
    const char* target;
    bool edit;  // a change before the Save As
    const char* message;
  };
  const Case cases[] = {
      {"overwrite declined", "", "other.txt", true, "File not writen"},
      {"overwrite declined, read only", "-r", "other.txt", false, "File not writen"},
      {"missing folder", "", "no/such/x.txt", true, "unable to open no/such/x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("t.txt", "a\nc\n");
    h.write("other.txt", "keep\n");
    h.start({{"t.txt", c.options}});
    if (c.edit) h.keys("_b#2");
    const int16_t changed = h.current()->changed;
    const uint8_t openFlags = h.current()->openFlags;
    const uint8_t lineFlags = h.current()->lines->next->flags;
    h.answer("File already exists continue?", false);
    h.request({kurvo::RequestKind::SAVE_AS, {}, c.target});
    EXPECT_EQ(h.takeMessages(), (Messages{c.message}));
    EXPECT_EQ(std::string(h.current()->name), "t.txt");
    EXPECT_EQ(h.current()->changed, changed);
    EXPECT_EQ(h.current()->openFlags, openFlags);
    EXPECT_EQ(h.current()->lines->next->flags, lineFlags);
    EXPECT_EQ(h.statusLine().rfind("t.txt", 0), 0u) << h.statusLine();
    EXPECT_EQ(kurvo::test::readFile(h.dir().file("other.txt")), "keep\n");
    if (c.edit) h.answer("t.txt has been changed. Save it?", false);
  }
}

// The snapshot tells the menus whether the current line may be changed.
// Typing not yet stored in the current line is what Undo and Restore
// Current Line would take back, so the menus offer them for it.
TEST(Snapshot, UndoIsOfferedForTypingNotYetStored) {
  struct Case {
    const char* keys;
    bool offered;
    const char* after;  // the line after Ctrl+U
  } cases[] = {
      {"_x", true, "ab"},     // typed over the a, the cursor still on the line
      {"#6", false, "ab"},    // moved along the line only
      {"_a", false, "ab"},    // the same letter over itself
      {"#1_ ", false, "ab"},  // a trailing blank alone is no edit: the line keeps its text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorHarness h;
    h.startWith("ab\ncd");
    h.keys(c.keys);
    auto s = kurvo::editorSnapshot();
    EXPECT_EQ(s->undoAvailable, c.offered);
    EXPECT_EQ(s->restoreAvailable, c.offered);
    h.keys("^U");  // what the key does
    EXPECT_EQ(h.lines(), (Lines{c.after, "cd"}));
    EXPECT_EQ(h.takeMessages().empty(), c.offered);  // else "no undo items left"
  }
  EditorHarness h;
  h.writeProgramFile("kurvo.cfg", "undo_limit 0\n");
  h.startWith("ab");
  h.keys("_x");  // with undo off, nothing is recorded to take it back
  EXPECT_FALSE(kurvo::editorSnapshot()->undoAvailable);
}

TEST(Snapshot, TellsWhetherTheCurrentLineIsFoldedOrReadOnly) {
  EditorHarness h;
  h.write("ro.txt", "r\n");
  h.startWith("a\n  b");
  auto now = [] { return *kurvo::editorSnapshot(); };
  EXPECT_FALSE(now().lineFolded);
  EXPECT_FALSE(now().lineReadOnly);
  h.keys("#2#2^V");  // the folded view of first-column lines
  EXPECT_TRUE(now().lineFolded);
  h.keys("^V");
  EXPECT_FALSE(now().lineFolded);
  h.request({kurvo::RequestKind::OPEN_FILES, {"ro.txt"}, "-r"});
  EXPECT_TRUE(now().lineReadOnly);
}

// When the editor ends, the frame's grid listener hears of it even though
// no cell changed, as do the windows.
TEST(Snapshot, TheGridListenerHearsTheEnd) {
  EditorHarness h;
  h.startWith("a");
  std::atomic<int> told{0};
  kurvo::screen().setListener([&](uint64_t) { ++told; });
  h.keys("&@");
  int before = told;
  h.finish();
  EXPECT_GT(told, before);
  EXPECT_EQ(h.finishTold(), 1);
  kurvo::screen().setListener(nullptr);
}

}  // namespace
