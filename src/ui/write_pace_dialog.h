#pragma once

#include <QDialog>

class QSpinBox;

namespace telvano {

// "Write pace": the chunk size and the delay after each chunk of a write,
// for instruments whose input buffer is smaller than the line brings. The
// pause after each block stays in the main window.
class WritePaceDialog final : public QDialog {
  Q_OBJECT
 public:
  WritePaceDialog(QWidget* parent, int chunkBytes, int chunkDelayMs);

  int chunkBytes() const;
  int chunkDelayMs() const;

 private:
  QSpinBox* chunkBytes_;
  QSpinBox* chunkDelay_;
};

}  // namespace telvano
