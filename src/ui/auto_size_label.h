#pragma once

#include <QLabel>

namespace telvano {

// A label placed at its designed rectangle that widens to the right when its
// text needs more room, as the original labels sized themselves to their
// text. It never becomes smaller than designed, so the layout stays the one
// of the form when the font has the designed widths.
class AutoSizeLabel : public QLabel {
  Q_OBJECT
 public:
  AutoSizeLabel(const QString& text, QWidget* parent);

  // Sets the designed rectangle and fits the current text into it.
  void setDesignGeometry(int left, int top, int width, int height);
  void setLabelText(const QString& text);

 private:
  void fit();
  QSize designSize_;
};

// A label that keeps its designed size whatever its text (the status line).
QLabel* MakeFixedLabel(const QString& text, QWidget* parent);

}  // namespace telvano
