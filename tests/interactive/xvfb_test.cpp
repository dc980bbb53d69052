// The program on a real X server: its own Xvfb, the editor typed into with
// xdotool, and the screenshot's pixels checked at the cells they show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "frame/editor_colours.h"
#include "shell/qt/editor_font.h"
#include "support/run_program.h"

extern char** environ;

namespace kurvo::test {
namespace {

using namespace std::chrono_literals;

// A child process, ended (SIGTERM) and waited for with the object.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& environment,
        const std::string& directory = "") {
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args, e = environment;
    for (std::string& s : a) argv.push_back(s.data());
    for (std::string& s : e) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { stop(); }
  bool started() const { return pid_ > 0; }
  // The exit status, or -1 when it had to be ended.
  int stop() {
    if (pid_ <= 0) return status_;
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(20ms);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      status_ = -1;
    } else {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The environment without the variables the test sets itself.
std::vector<std::string> environmentWith(const std::vector<std::string>& set) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    for (const std::string& s : set)
      if (v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0) replaced = true;
    if (!replaced) out.push_back(v);
  }
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

// Runs a tool on the display; its standard output.
std::string tool(const std::string& display, const std::string& command) {
  std::string line = "DISPLAY=" + display + " " + command;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

QRgb colourOf(int number) { return 0xFF000000 | editorColour(number).rgb; }

// The share of a cell's pixels that have exactly the colour.
double shareOf(const QImage& image, QRect cell, QRgb colour) {
  int count = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if ((image.pixel(x, y) | 0xFF000000) == colour) ++count;
  return double(count) / (cell.width() * cell.height());
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1600x1200x24", "-nolisten", "tcp"},
        environmentWith({}));
    close(fds[1]);
    ASSERT_TRUE(server_->started()) << "Xvfb cannot be started";
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    display_ = ":" + number;
  }

  // The program on house.kvs in `dir`, on this display.
  std::unique_ptr<Child> startOnHouse(const TempDir& dir) {
    dir.write("house.kvs", readFile(KURVO_SOURCE_DIR "/examples/house.kvs"));
    return std::make_unique<Child>(
        std::vector<std::string>{KURVO_EXE, "house.kvs"},
        environmentWith({"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + dir.path()}),
        dir.path());
  }
  // The window of that title, waited for; empty when there is none.
  std::string windowNamed(const std::string& title) {
    std::string id = tool(display_, "xdotool search --sync --limit 1 --name '" + title + "'");
    id.erase(id.find_last_not_of("\n ") + 1);
    return id;
  }

  std::unique_ptr<Child> server_;
  std::string display_;
};

TEST_F(XvfbTest, TypedTextTheCursorAndTheStatusLineShowInTheirCells) {
  TempDir dir;
  std::optional<EditorFont> font = chooseEditorFont("", 10);
  ASSERT_TRUE(font);
  // The place, the font and the colours, so that the cells can be found.
  std::ofstream(dir.file("kurvo.cfg"))
      << "edit_x_pos 0\nedit_y_pos 0\nedit_width 800\nedit_height 600\n"
      << "plot_x_pos 820\nplot_y_pos 0\nplot_width 400\nplot_height 400\n"
      << "font_name " << font->family << "\nfont_size " << font->size << "\n"
      << "ordinary_colour 7\nbackground_colour 0\nchanged_colour 3\n"
      << "command_colour 4\ncommand_back_colour 7\n";
  std::unique_ptr<Child> program = startOnHouse(dir);
  ASSERT_TRUE(program->started());
  std::string window = windowNamed("Kurvo v1.2.2");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(500ms);
  tool(display_, "xdotool windowfocus --sync " + window);
  // Insert mode, a comment typed before the first line's text, then Exec.
  tool(display_, "xdotool key --delay 50 ctrl+t");
  tool(display_, "xdotool type --delay 40 '/* typed */'");
  tool(display_, "xdotool key --delay 50 ctrl+g");
  std::this_thread::sleep_for(1500ms);

  // A few screenshots a blink apart: the cursor is shown in one of them.
  std::vector<QImage> shots;
  for (int i = 0; i < 4; ++i) {
    std::string path = dir.file("shot" + std::to_string(i) + ".png");
    tool(display_, "import -window root " + path);
    shots.emplace_back(QString::fromStdString(path));
    ASSERT_FALSE(shots.back().isNull()) << "no screenshot";
    std::this_thread::sleep_for(300ms);
  }
  const QImage& image = shots.front();
  const QRgb background = colourOf(0), white = colourOf(7), red = colourOf(4);
  const int cw = font->cellWidth, ch = font->cellHeight;
  // The status line is the client's last row, white: found from below at
  // a blank of it, it gives the rows above (the menu bar is less than a
  // row high).
  const int x = 29 * cw + cw / 2;
  int y = 599;
  while (y > 0 && (image.pixel(x, y) | 0xFF000000) != white) --y;
  while (y > 0 && (image.pixel(x, y - 1) | 0xFF000000) == white) --y;
  const int statusTop = y;
  ASSERT_GT(statusTop, 10 * ch) << "no status line";
  const int rowsAbove = (statusTop - 15) / ch;
  const int top = statusTop - rowsAbove * ch;
  auto cell = [&](int column, int row) {
    return QRect((column - 1) * cw, top + (row - 1) * ch, cw, ch);
  };
  // The typed text's cells hold ink; its blanks do not.
  for (int column = 1; column <= 11; ++column) {
    double share = shareOf(image, cell(column, 1), background);
    if (column == 3 || column == 9)
      EXPECT_EQ(1.0, share) << "column " << column;
    else
      EXPECT_LT(share, 0.95) << "column " << column;
  }
  // The cursor, after the typed text, is inverted in one of the shots.
  double inverted = 0;
  for (const QImage& shot : shots)
    inverted = std::max(inverted, 1.0 - shareOf(shot, cell(12, 1), background));
  EXPECT_GT(inverted, 0.6) << "the cursor cell is not inverted";
  // The status line in the command line's colours: red on white.
  const int statusRow = rowsAbove + 1;
  EXPECT_EQ(1.0, shareOf(image, cell(30, statusRow), white));
  EXPECT_GT(shareOf(image, QRect(0, statusTop, 12 * cw, ch), red), 0.02);
  EXPECT_EQ(0.0, shareOf(image, QRect(0, statusTop, 12 * cw, ch), background));
  std::string keep = KURVO_RUNTIME_DIR "/xvfb-editor.png";
  image.save(QString::fromStdString(keep));
}

bool isWhite(const QImage& image, int x, int y) {
  return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

// The plot window's client in a screenshot, the window's left edge at
// `left` and its lower edge above `below`: white from the left edge, the
// horizontal scroll bar below it, the vertical one right of it, the menu bar
// above it.  The page's left and bottom centimetre hold no ink of the house.
QRect plotClient(const QImage& shot, int left, int below) {
  int bottom = below;
  while (bottom > 0 && !isWhite(shot, left + 10, bottom)) --bottom;
  int right = left;
  while (right + 1 < shot.width() && isWhite(shot, right + 1, bottom)) ++right;
  int top = bottom;
  while (top > 0 && isWhite(shot, left + 2, top - 1)) --top;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Both windows: a run of the example in the editor shows, in the plot
// window's client of the page's shape, exactly the picture that --png
// --aliased draws at the client's size.
TEST_F(XvfbTest, TheRunsPictureFillsThePlotWindowAsItsPngDoes) {
  TempDir dir;
  std::ofstream(dir.file("kurvo.cfg"))
      << "edit_x_pos 0\nedit_y_pos 0\nedit_width 700\nedit_height 500\n"
      << "plot_x_pos 800\nplot_y_pos 0\nplot_width 420\nplot_height 560\n";
  std::unique_ptr<Child> program = startOnHouse(dir);
  ASSERT_TRUE(program->started());
  std::string editor = windowNamed("Kurvo v1.2.2");
  std::string plot = windowNamed("Kurvo Display");
  ASSERT_FALSE(editor.empty());
  ASSERT_FALSE(plot.empty());
  std::this_thread::sleep_for(500ms);
  tool(display_, "xdotool windowfocus --sync " + editor);
  tool(display_, "xdotool key --delay 50 ctrl+g");
  std::this_thread::sleep_for(1500ms);
  auto screenshot = [&](const std::string& name) {
    std::string path = dir.file(name);
    tool(display_, "import -window root " + path);
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  };
  QImage first = screenshot("first.png");
  ASSERT_FALSE(first.isNull()) << "no screenshot";
  QRect measured = plotClient(first, 800, 559);
  ASSERT_GT(measured.width(), 300);
  // The window sized so that its client has the page's shape.
  int width = measured.width() / 10 * 10, height = width * 13 / 10;
  tool(display_, "xdotool windowsize " + plot + " " +
                     std::to_string(420 + width - measured.width()) + " " +
                     std::to_string(560 + height - measured.height()));
  std::this_thread::sleep_for(1500ms);
  QImage shot = screenshot("both.png");
  shot.save(QString::fromStdString(KURVO_RUNTIME_DIR "/xvfb-both.png"));
  QRect client = plotClient(shot, 800, 559 + height - measured.height());
  ASSERT_EQ(client.size(), QSize(width, height));

  std::string size = std::to_string(width) + "x" + std::to_string(height);
  ProgramResult png =
      runKurvo({"--png", dir.file("house.png"), "--aliased", "--size", size, dir.file("house.kvs")},
               dir.path());
  ASSERT_EQ(png.status, 0) << png.err;
  QImage expected =
      QImage(QString::fromStdString(dir.file("house.png"))).convertToFormat(QImage::Format_RGB32);
  QImage shown = shot.copy(client);
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0) << "client " << size << " at " << client.left() << "," << client.top();
  tool(display_, "xdotool key --delay 50 ctrl+q");
}

}  // namespace
}  // namespace kurvo::test
