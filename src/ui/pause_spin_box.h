#pragma once

#include <QSpinBox>

namespace telvano {

// The number box of the pause after each block of a write, in milliseconds
// (0 to kMaxPauseAfterBlockMs, shown with " ms"). Its value counts once the
// user has finished with it (Enter, the arrows, leaving the box), not at
// every digit typed. Enter in it only takes the number: elsewhere on the form
// Enter presses "Send test", which would surprise here.
class PauseSpinBox final : public QSpinBox {
  Q_OBJECT
 public:
  explicit PauseSpinBox(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace telvano
