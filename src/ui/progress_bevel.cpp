#include "ui/progress_bevel.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "ui/paced_call.h"

namespace telvano {

namespace {

// The bevel's edge is one pixel all round; the bar fills what is inside it.
constexpr int kEdge = 1;
// The sliding bar of a capture covers a fifth of the inside.
constexpr int kSlideShare = 5;

}  // namespace

ProgressBevel::ProgressBevel(QWidget* parent)
    : BevelFrame({Edge::Lowered}, parent),
      repaint_(new PacedCall(kRepaintMs, [this] { update(); }, this)) {}

bool ProgressBevel::repaintPending() const { return repaint_->pending(); }

int ProgressBevel::insideWidth() const { return std::max(0, width() - 2 * kEdge); }

ProgressBevel::Span ProgressBevel::spanFor(long done, long total) const {
  const int inside = insideWidth();
  if (inside == 0 || done <= 0) return {};
  if (total > 0) {
    const long filled = std::min(done, total) * inside / total;
    return {0, static_cast<int>(filled)};
  }
  const int bar = std::max(1, inside / kSlideShare);
  // The bar enters at the left, runs to the right edge and starts over.
  const long travel = inside + bar;
  const int front = static_cast<int>((done / kBytesPerStep) % travel);
  const int start = std::max(0, front - bar);
  return {start, std::min(front, inside) - start};
}

void ProgressBevel::setProgress(long done, long total) {
  done_ = done;
  total_ = total;
  const Span next = spanFor(done, total);
  if (next == span_) return;
  span_ = next;
  repaint_->request();
}

void ProgressBevel::resizeEvent(QResizeEvent* event) {
  BevelFrame::resizeEvent(event);
  span_ = spanFor(done_, total_);
}

void ProgressBevel::paintEvent(QPaintEvent* event) {
  BevelFrame::paintEvent(event);
  if (span_.width <= 0) return;
  QPainter painter(this);
  painter.fillRect(kEdge + span_.start, kEdge, span_.width, height() - 2 * kEdge,
                   palette().color(QPalette::Highlight));
}

}  // namespace telvano
