// The windows' answers given by Qt: the dialogs through the modal service,
// the prompt window, the clipboard, the beep, and the news the frames wait
// for (a snapshot, the editor's end, the plot window's scroll bars and view)
// delivered on the GUI thread.
#pragma once

#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_services.h"
#include "ui/dialogs.h"
#include "ui/modal_service.h"

namespace kurvo {

class QtWindowServices : public WindowServices {
 public:
  QtWindowServices();

  ModalService& modal() { return modal_; }
  // The frame the dialogs belong to and its prompt window (GUI thread).
  void setFrame(QWidget* frame);
  // The editor's screen rows, for placing Replace? clear of the cursor.
  void setScreenRows(int top, int bottom);

  // What the frames are told on the GUI thread; a burst of snapshots is told
  // once.  Set on the GUI thread before the editor starts.
  struct Listeners {
    std::function<void()> snapshot;
    std::function<void()> editorFinished;
    std::function<void()> scrollBars;
    std::function<void()> view;
  };
  void setListeners(Listeners listeners);
  // The plot window's text of its last double click (any thread).
  void setCoordinateSource(std::function<std::string(const std::string&, int)> source);

  // Answers every open question and stops telling the listeners.
  void shutDown();

  void message(const std::string& text) override;
  bool messagesAwaitUser() const override { return true; }
  bool confirm(const std::string& question) override;
  int replaceQuestion(int cursorRow) override;
  void prompt(const std::string& text) override;
  void helpText(const std::vector<std::string>& lines) override;
  void setClipboard(const std::string& text) override;
  void beep() override;
  std::string coordinateText(const std::string& line, int cursorIndex) override;
  void scrollBarsChanged() override;
  void viewChanged() override;
  void snapshotPublished() override;
  void editorFinished() override;

 private:
  // Queues `which` of the listeners to the GUI thread, once while pending.
  void tell(std::function<void()> Listeners::*which, std::atomic<bool>* pending = nullptr);

  ModalService modal_;
  QPointer<QWidget> frame_;
  QPointer<PromptWindow> prompt_;
  std::atomic<int> screenTop_{1}, screenBottom_{24};
  std::mutex lock_;  // guards listeners_ and coordinates_
  std::shared_ptr<const Listeners> listeners_;
  std::function<std::string(const std::string&, int)> coordinates_;
  std::atomic<bool> ending_{false};
  std::atomic<bool> snapshotPending_{false};
  std::atomic<bool> scrollBarsPending_{false};
  std::atomic<bool> viewPending_{false};
};

}  // namespace kurvo
