/*
 * Hands work to the application object's thread through its event loop, or runs it directly when
 * the caller is already there.
 */
#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kurvo {

bool onGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool queueToGui(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Off the GUI thread, true means queued, not finished.
bool postToGui(std::function<void()> work) {
  if (onGuiThread()) {
    work();
    return true;
  }
  return queueToGui(std::move(work));
}

}  // namespace kurvo
