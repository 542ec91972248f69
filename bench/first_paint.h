// Ends a window program as soon as its main window has been drawn for the
// first time: the moment a user sees it. The start-up benchmark runs the
// editor and a bare window program with it, as whole processes, so that
// each is timed from its launch to its first drawing and no further.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>

class QuitOnFirstPaint : public QObject {
public:
  // status: the program's exit status, asked once the window is drawn.
  explicit QuitOnFirstPaint(QWidget* window, std::function<int()> status = [] { return 0; })
      : QObject(window), status_(std::move(status)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // Queued: the window's children are drawn in the same pass. The program
    // then ends at once, without the closing of its windows.
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, this, [this] {
        std::fflush(nullptr);
        std::_Exit(status_());
      });
    }
    return false;
  }

private:
  std::function<int()> status_;
  bool painted_ = false;
};
