/*
 * Both catch clauses end in one modal box, so RunGuarded returns only after the user has dismissed
 * it.
 */
#include "ui/guarded_call.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace telvano {

void ShowException(const char* message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("TELVANO"), QString::fromUtf8(message),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    // Something thrown outside std::exception has no what() to show.
    ShowException("Unknown error");
  }
}

}  // namespace telvano
