// The rules of what the windows answer, kept for every caller: nothing
// installed answers as no window does, shutdown answers No or Cancel at once,
// an implementation is called with no lock held (it may call back or install
// another), and installing while other threads ask is safe.
#include "platform/window_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/waiting.h"

namespace {

using kurvo::REPLACE_GO;
using kurvo::REPLACE_QUIT;
using kurvo::WindowServices;
namespace windows = kurvo::windows;

// Answers every question Yes and Go, and records what it was shown.
struct Recorder : WindowServices {
  std::vector<std::string> shown;
  std::atomic<int> finished{0};
  void message(const std::string& text) override { shown.push_back("message " + text); }
  bool confirm(const std::string& question) override {
    shown.push_back("confirm " + question);
    return true;
  }
  int replaceQuestion(int) override { return REPLACE_GO; }
  void prompt(const std::string& text) override { shown.push_back("prompt " + text); }
  void helpText(const std::vector<std::string>& lines) override {
    shown.push_back("help " + std::to_string(lines.size()));
  }
  std::string coordinateText(const std::string&, int) override { return "1.5 2.5"; }
  void editorFinished() override { ++finished; }
};

class WindowServicesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    windows::endShutdown();
    windows::setBeforeDialog(nullptr);
    windows::install(nullptr);
  }
};

TEST_F(WindowServicesTest, NothingInstalledShowsNothingAndAnswersNo) {
  windows::message("hello");
  EXPECT_FALSE(windows::confirm("Quit without saving?"));
  EXPECT_EQ(windows::replaceQuestion(3), REPLACE_QUIT);
  EXPECT_EQ(windows::coordinateText("x", 0), "");
  windows::plotWindow()->flashLine(4);
  windows::editor()->postMenuCommand(1);
}

TEST_F(WindowServicesTest, TheInstalledWindowsAnswerAfterTheAnnouncement) {
  auto recorder = std::make_shared<Recorder>();
  windows::install(recorder);
  windows::setBeforeDialog([&] { recorder->shown.push_back("announced"); });
  windows::message("m");
  EXPECT_TRUE(windows::confirm("q?"));
  EXPECT_EQ(windows::replaceQuestion(1), REPLACE_GO);
  windows::prompt("p");
  windows::helpText({"a", "b"});
  EXPECT_EQ(windows::coordinateText("x", 0), "1.5 2.5");
  EXPECT_EQ(recorder->shown, (std::vector<std::string>{"announced", "message m", "announced",
                                                       "confirm q?", "announced", "announced",
                                                       "prompt p", "announced", "help 2"}));
}

TEST_F(WindowServicesTest, DuringShutdownEveryQuestionIsNoAndNothingIsShown) {
  auto recorder = std::make_shared<Recorder>();
  windows::install(recorder);
  int announced = 0;
  windows::setBeforeDialog([&] { ++announced; });
  windows::beginShutdown();
  windows::message("m");
  EXPECT_FALSE(windows::confirm("q?"));
  EXPECT_EQ(windows::replaceQuestion(1), REPLACE_QUIT);
  windows::prompt("p");
  windows::helpText({"a"});
  EXPECT_EQ(windows::coordinateText("x", 0), "");
  EXPECT_TRUE(recorder->shown.empty());
  EXPECT_EQ(announced, 0);
  // The end of the editor is what the windows wait for: it is still told.
  windows::editorFinished();
  EXPECT_EQ(recorder->finished, 1);
}

// An answer that itself asks, or installs other windows, does not block:
// no lock of this layer is held while it runs.
TEST_F(WindowServicesTest, AnImplementationMayCallBackAndInstallAnother) {
  struct Reentrant : WindowServices {
    bool confirm(const std::string&) override {
      windows::install(std::make_shared<Recorder>());
      return windows::confirm("again");  // the new windows answer
    }
  };
  windows::install(std::make_shared<Reentrant>());
  windows::setBeforeDialog([] { windows::setBeforeDialog(nullptr); });
  EXPECT_TRUE(windows::confirm("first"));
}

// Threads ask while another installs and removes windows: each call finishes
// on the windows it started with (AddressSanitizer sees any freed one used).
TEST_F(WindowServicesTest, InstallingWhileOthersAskIsSafe) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> askers;
  std::atomic<int> answers{0};
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([&] {
      while (!stop) {
        if (windows::coordinateText("x", 0) == "1.5 2.5") ++answers;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) windows::install(i % 2 ? nullptr : std::make_shared<Recorder>());
  windows::install(std::make_shared<Recorder>());
  EXPECT_TRUE(kurvo::test::waitFor([&] { return answers > 0; }));
  stop = true;
  for (auto& t : askers) t.join();
  EXPECT_GT(answers, 0);
}

}  // namespace
