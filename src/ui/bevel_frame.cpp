#include "ui/bevel_frame.h"

#include <QPainter>

namespace telvano {

namespace {

const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);

}  // namespace

BevelFrame::BevelFrame(std::vector<Edge> edges, QWidget* parent)
    : QWidget(parent), edges_(std::move(edges)) {}

void BevelFrame::paintEvent(QPaintEvent*) {
  // One-pixel edges as filled rectangles: the progress bar under the status
  // line is repainted many times a second during a capture, and drawing
  // lines costs far more than filling the same pixels.
  QPainter painter(this);
  QRect r = rect();
  for (Edge edge : edges_) {
    const QColor& topLeft = edge == Edge::Lowered ? kShadow : kHighlight;
    const QColor& bottomRight = edge == Edge::Lowered ? kHighlight : kShadow;
    painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    r.adjust(1, 1, -1, -1);
  }
}

}  // namespace telvano
