/*
 * Carries requests to Qt's GUI thread and brings the answers back. Questions go through modal_,
 * whose ask() returns the dialog's code or the given refusal; prompt, clipboard and beep go
 * through postToGui() and return no result. News for the listeners passes through tell(), which
 * merges repeats of the flagged kinds while one is still queued. Once shutDown() has set ending_,
 * tell() queues nothing more and calls already queued skip their listener.
 */
#include "ui/qt_window_services.h"

#include <QApplication>
#include <QClipboard>

#include "text/settings.h"
#include "ui/gui_thread.h"

namespace kurvo {

QtWindowServices::QtWindowServices() : listeners_(std::make_shared<Listeners>()) {}

void QtWindowServices::setFrame(QWidget* frame) {
  frame_ = frame;
  modal_.setFrame(frame);
  if (prompt_) prompt_->deleteLater();
  prompt_ = frame ? new PromptWindow(frame) : nullptr;
}

void QtWindowServices::setScreenRows(int top, int bottom) {
  screenTop_ = top;
  screenBottom_ = bottom;
}

void QtWindowServices::setListeners(Listeners listeners) {
  std::lock_guard hold(lock_);
  listeners_ = std::make_shared<const Listeners>(std::move(listeners));
}

void QtWindowServices::setCoordinateSource(
    std::function<std::string(const std::string&, int)> source) {
  std::lock_guard hold(lock_);
  coordinates_ = std::move(source);
}

void QtWindowServices::shutDown() {
  // Set before the open questions are answered, so a thread released by its refusal finds tell()
  // already closed.
  ending_ = true;
  modal_.shutDown();
  postToGui([this] {
    if (prompt_) prompt_->hide();
  });
}

void QtWindowServices::tell(std::function<void()> Listeners::*which, std::atomic<bool>* pending) {
  if (ending_) return;
  // exchange() returns the old flag: of three snapshots published before the queue runs, the first
  // queues a call and the other two return here.
  if (pending && pending->exchange(true)) return;
  std::shared_ptr<const Listeners> listeners;
  {
    std::lock_guard hold(lock_);
    listeners = listeners_;
  }
  queueToGui([this, listeners, which, pending] {
    // Cleared before the listener runs, so news arriving during the call queues another one
    // instead of being lost.
    if (pending) *pending = false;
    // Refers into the captured set, which stays alive even if setListeners() has put a new one in
    // place.
    const std::function<void()>& listener = listeners.get()->*which;
    if (!ending_ && listener) listener();
  });
}

void QtWindowServices::message(const std::string& text) {
  modal_.ask([text](QWidget* parent) { return makeMessageDialog(parent, text); }, 1);
}

bool QtWindowServices::confirm(const std::string& question) {
  if (settingValue(&Settings::error_beep)) beep();
  int answer =
      modal_.ask([question](QWidget* parent) { return makeExitConfirmation(parent, question); }, 2);
  // Only code 1 is a yes; the refusal 2 makes a question cut off by shutdown count as no.
  return answer == 1;
}

int QtWindowServices::replaceQuestion(int cursorRow) {
  int top = screenTop_, bottom = screenBottom_;
  return modal_.ask(
      [=](QWidget* parent) { return makeReplaceQuestion(parent, cursorRow, top, bottom); },
      REPLACE_QUIT);
}

void QtWindowServices::prompt(const std::string& text) {
  postToGui([this, text] {
    if (prompt_ && !ending_) prompt_->showText(text);
  });
}

void QtWindowServices::helpText(const std::vector<std::string>& lines) {
  modal_.ask([lines](QWidget* parent) { return makeHelpTextDialog(parent, lines); }, 2);
}

void QtWindowServices::setClipboard(const std::string& text) {
  postToGui([text] {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setText(fromEditorText(text));
  });
}

void QtWindowServices::beep() {
  postToGui([] { QApplication::beep(); });
}

std::string QtWindowServices::coordinateText(const std::string& line, int cursorIndex) {
  std::function<std::string(const std::string&, int)> source;
  {
    // Copied under the lock but called after it is released, so a slow source does not hold up
    // other users of lock_.
    std::lock_guard hold(lock_);
    source = coordinates_;
  }
  return source ? source(line, cursorIndex) : "";
}

void QtWindowServices::scrollBarsChanged() { tell(&Listeners::scrollBars, &scrollBarsPending_); }
void QtWindowServices::viewChanged() { tell(&Listeners::view, &viewPending_); }
void QtWindowServices::snapshotPublished() { tell(&Listeners::snapshot, &snapshotPending_); }
void QtWindowServices::editorFinished() { tell(&Listeners::editorFinished); }

}  // namespace kurvo
