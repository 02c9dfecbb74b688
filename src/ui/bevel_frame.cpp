#include "ui/bevel_frame.h"

#include <QPainter>

namespace {

const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);

}  // namespace

BevelFrame::BevelFrame(std::vector<Edge> edges, QWidget* parent)
    : QWidget(parent), edges_(std::move(edges)) {}

void BevelFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  for (Edge edge : edges_) {
    const QColor& topLeft = edge == Edge::Lowered ? kShadow : kHighlight;
    const QColor& bottomRight = edge == Edge::Lowered ? kHighlight : kShadow;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
  }
}
