/*
 * Draws the lamp from a lit flag and two colours; the setters only store a value and ask for an
 * update(), and Qt calls paintEvent() later.
 */
#include "ui/status_light.h"

#include <QPainter>

namespace telvano {

ApdStatusLight::ApdStatusLight(QWidget* parent) : QWidget(parent) {}

void ApdStatusLight::setLit(bool lit) {
  if (lit_ == lit) return;
  lit_ = lit;
  update();
}

void ApdStatusLight::setLitColor(const QColor& color) {
  litColor_ = color;
  update();
}

void ApdStatusLight::setNotLitColor(const QColor& color) {
  notLitColor_ = color;
  update();
}

void ApdStatusLight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, shownColor());
  painter.setPen(Qt::white);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn after the white lines, so grey wins the two corner pixels both pairs share.
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace telvano
