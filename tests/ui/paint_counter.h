#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "qt_test_app.h"

namespace telvano {

// Counts the paint events of the widget it is installed on.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Serves the event loop for `ms` milliseconds.
inline void ServeFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(2);
  }
}

// Once shown, a window may be painted more than once (the first expose, an
// update posted by show itself), and on a loaded machine those paints can be
// far apart. Installs `counter` on `widget`, waits for its first paint and
// returns once a whole interval went by without one, with the count at zero,
// so what is counted afterwards comes from the change under test alone.
inline bool ShowAndSettle(QWidget& widget, PaintCounter& counter) {
  widget.installEventFilter(&counter);
  widget.show();
  if (!ServeUntil([&] { return counter.paints > 0; })) return false;
  for (int round = 0; round < 50; ++round) {
    counter.paints = 0;
    ServeFor(100);
    if (counter.paints == 0) return true;
  }
  return false;
}

}  // namespace telvano
