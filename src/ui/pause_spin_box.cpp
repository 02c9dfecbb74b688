#include "ui/pause_spin_box.h"

#include <QKeyEvent>

#include "transfer/transfer_options.h"

namespace telvano {

PauseSpinBox::PauseSpinBox(QWidget* parent) : QSpinBox(parent) {
  setRange(0, kMaxPauseAfterBlockMs);
  setSingleStep(10);
  setSuffix(QStringLiteral(" ms"));
  setKeyboardTracking(false);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void PauseSpinBox::keyPressEvent(QKeyEvent* event) {
  QSpinBox::keyPressEvent(event);
  // QSpinBox takes the number and passes Enter on to the form.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}

}  // namespace telvano
