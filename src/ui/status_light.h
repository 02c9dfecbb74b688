#pragma once

#include <QColor>
#include <QWidget>

namespace telvano {

// The port lamp: a small square filled with the lit or the unlit colour, with
// a white top and left edge and a grey bottom and right edge. It repaints
// whenever the state or a colour changes.
class ApdStatusLight : public QWidget {
  Q_OBJECT
 public:
  explicit ApdStatusLight(QWidget* parent);

  bool lit() const { return lit_; }
  void setLit(bool lit);
  QColor litColor() const { return litColor_; }
  void setLitColor(const QColor& color);
  QColor notLitColor() const { return notLitColor_; }
  void setNotLitColor(const QColor& color);

  // What the square is filled with now.
  QColor shownColor() const { return lit_ ? litColor_ : notLitColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool lit_ = false;
  QColor litColor_{Qt::green};
  QColor notLitColor_{Qt::lightGray};
};

}  // namespace telvano
