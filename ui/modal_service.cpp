/*
 * Puts a question to the user from any thread and blocks the caller until a code arrives. ask
 * registers the question, open shows its dialog on the GUI thread, and the dialog's finished
 * signal delivers the code that wait returns. shutDown refuses what is pending and closes the
 * dialogs. lock_ guards the list and ending_, while each question locks its own answer.
 */
#include "ui/modal_service.h"

#include <QDialog>
#include <QEventLoop>
#include <condition_variable>

#include "ui/gui_thread.h"

namespace kurvo {

// One question: its answer, given once, and the dialog showing it.
struct ModalService::Question {
  explicit Question(int refusal) : refused(refusal) {}
  void answer(int code) {
    {
      std::lock_guard hold(lock);
      // The first answer wins. After shutDown has refused a question, closing its dialog answers
      // again, and that code is dropped.
      if (answered) return;
      answered = true;
      result = code;
    }
    done.notify_all();
  }
  int wait() {
    std::unique_lock hold(lock);
    done.wait(hold, [this] { return answered; });
    return result;
  }

  const int refused;
  std::mutex lock;
  std::condition_variable done;
  bool answered = false;
  int result = 0;
  QPointer<QDialog> dialog;  // GUI thread only
};

void ModalService::setFrame(QWidget* frame) { frame_ = frame; }

bool ModalService::shutDownBegun() const {
  std::lock_guard hold(lock_);
  return ending_;
}

void ModalService::open(const std::shared_ptr<Question>& question, const MakeDialog& make,
                        QEventLoop* loop) {
  // Shutdown may have begun while this call sat in the event queue.
  if (shutDownBegun()) return question->answer(question->refused);
  QDialog* dialog = make(frame_);
  if (!dialog) return question->answer(question->refused);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(frame_ ? Qt::WindowModal : Qt::ApplicationModal);
  question->dialog = dialog;
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [question](int code) { question->answer(code); });
  if (loop) QObject::connect(dialog, &QDialog::finished, loop, &QEventLoop::quit);
  // The keyboard goes back to the frame (without a window manager nobody
  // else would give it back).
  if (frame_) {
    QPointer<QWidget> frame = frame_;
    QObject::connect(dialog, &QDialog::finished, dialog, [frame] {
      if (frame && frame->isVisible()) frame->activateWindow();
    });
  }
  dialog->open();
}

void ModalService::forget(const std::shared_ptr<Question>& question) {
  std::lock_guard hold(lock_);
  std::erase(questions_, question);
}

int ModalService::ask(const MakeDialog& make, int refused) {
  auto question = std::make_shared<Question>(refused);
  {
    std::lock_guard hold(lock_);
    if (ending_) return refused;
    questions_.push_back(question);
  }
  if (onGuiThread()) {
    QEventLoop loop;
    open(question, make, &loop);
    // The GUI thread must keep handling events, or the dialog could never finish. Without a
    // dialog, open has already answered and nothing would quit the loop.
    if (question->dialog) loop.exec();
  } else if (!queueToGui([this, question, make] { open(question, make, nullptr); })) {
    question->answer(refused);
  }
  int result = question->wait();
  forget(question);
  return result;
}

void ModalService::shutDown() {
  std::vector<std::shared_ptr<Question>> open;
  {
    // Setting ending_ and copying the list under one lock means a question is either refused by
    // ask or included in this copy.
    std::lock_guard hold(lock_);
    ending_ = true;
    open = questions_;
  }
  for (auto& q : open) q->answer(q->refused);
  postToGui([open] {
    for (auto& q : open)
      if (q->dialog) q->dialog->close();
  });
}

}  // namespace kurvo
