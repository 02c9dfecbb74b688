#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <functional>

namespace telvano {

// The one QApplication of the UI tests, made on first use on the test's main
// thread, on the offscreen platform unless the environment names another. It
// is never destroyed: Qt does not like being torn down during static
// destruction, and the pointer stays reachable.
inline QApplication& TestApp() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Serves the event loop until `done` holds or `limitMs` has passed; returns
// `done()` at the end. Generous limits: they only bound a failing test.
inline bool ServeUntil(const std::function<bool()>& done, int limitMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(2);
  }
  return done();
}

}  // namespace telvano
