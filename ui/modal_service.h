// Modal dialogs asked for from any thread.  The GUI thread makes the dialog
// and opens it window-modal on the frame with open() (never exec() inside a
// queued call); a thread that asked waits for the answer.  Asked on the GUI
// thread itself, the call waits in a local event loop.  Once shutdown has
// begun, every question still open is answered with its refusal, its dialog
// closed, and every later one is refused at once.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QDialog;
class QEventLoop;

namespace kurvo {

class ModalService {
 public:
  using MakeDialog = std::function<QDialog*(QWidget* parent)>;

  // The frame the dialogs are modal on (GUI thread; may be null).
  void setFrame(QWidget* frame);
  QWidget* frame() const { return frame_; }

  // Shows the dialog and returns the code it finished with, or `refused`
  // during shutdown or without an application.
  int ask(const MakeDialog& make, int refused);

  // Answers every open question with its refusal and closes the dialogs.
  void shutDown();
  bool shutDownBegun() const;

 private:
  struct Question;
  void open(const std::shared_ptr<Question>& question, const MakeDialog& make, QEventLoop* loop);
  void forget(const std::shared_ptr<Question>& question);

  QPointer<QWidget> frame_;
  mutable std::mutex lock_;  // guards questions_ and ending_
  std::vector<std::shared_ptr<Question>> questions_;
  bool ending_ = false;
};

}  // namespace kurvo
