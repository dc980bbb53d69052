/*
 * Forwards each window request to the function the test stored for it. Without one, requests that
 * just show something do nothing, and those that need an answer fall back to WindowServices' own.
 * answerQuestionsWith builds such an object and hands it to windows::install.
 */
#include "support/test_windows.h"

namespace kurvo::test {

void TestWindows::message(const std::string& text) {
  if (onMessage) onMessage(text);
}

bool TestWindows::confirm(const std::string& question) {
  return onConfirm ? onConfirm(question) : WindowServices::confirm(question);
}

int TestWindows::replaceQuestion(int cursorRow) {
  return onReplaceQuestion ? onReplaceQuestion(cursorRow)
                           : WindowServices::replaceQuestion(cursorRow);
}

void TestWindows::prompt(const std::string& text) {
  if (onPrompt) onPrompt(text);
}

void TestWindows::helpText(const std::vector<std::string>& lines) {
  if (onHelpText) onHelpText(lines);
}

void TestWindows::setClipboard(const std::string& text) {
  if (onClipboard) onClipboard(text);
}

std::string TestWindows::coordinateText(const std::string& line, int cursorIndex) {
  return onCoordinateText ? onCoordinateText(line, cursorIndex)
                          : WindowServices::coordinateText(line, cursorIndex);
}

void TestWindows::snapshotPublished() {
  if (onSnapshot) onSnapshot();
}

void TestWindows::editorFinished() {
  if (onFinished) onFinished();
}

void answerQuestionsWith(std::function<bool(const std::string& question)> answer) {
  auto windows = std::make_shared<TestWindows>();
  // A null `answer` is replaced here, since an empty onConfirm would send the question to
  // WindowServices, which answers No.
  windows->onConfirm = answer ? std::move(answer) : [](const std::string&) { return true; };
  windows::install(std::move(windows));
}

}  // namespace kurvo::test
