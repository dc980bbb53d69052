// Window services for tests: each answer is a function the test sets; one
// left unset answers as no window does (nothing shown, No, Quit).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_services.h"

namespace kurvo::test {

struct TestWindows : WindowServices {
  std::function<void(const std::string&)> onMessage;
  std::function<bool(const std::string&)> onConfirm;
  std::function<int(int)> onReplaceQuestion;
  std::function<void(const std::string&)> onPrompt;
  std::function<void(const std::vector<std::string>&)> onHelpText;
  std::function<void(const std::string&)> onClipboard;
  std::function<std::string(const std::string&, int)> onCoordinateText;
  std::function<void()> onSnapshot;
  std::function<void()> onFinished;
  bool awaitUser = false;  // the messages stand for dialogs the user closes

  void message(const std::string& text) override;
  bool messagesAwaitUser() const override { return awaitUser; }
  bool confirm(const std::string& question) override;
  int replaceQuestion(int cursorRow) override;
  void prompt(const std::string& text) override;
  void helpText(const std::vector<std::string>& lines) override;
  void setClipboard(const std::string& text) override;
  std::string coordinateText(const std::string& line, int cursorIndex) override;
  void snapshotPublished() override;
  void editorFinished() override;
};

// Installs windows that answer every question through `answer`; null
// answers Yes (the file layer's tests write over files unasked).
void answerQuestionsWith(std::function<bool(const std::string& question)> answer);

}  // namespace kurvo::test
