#pragma once

#include "ui/bevel_frame.h"

namespace telvano {

class PacedCall;

// The sunken separator under the status line, which doubles as a thin
// progress bar while a transfer runs. Idle it is drawn exactly like a plain
// bevel. With a known total the inside fills from the left with the share
// done; with an unknown total (a capture, whose length nobody knows in
// advance) a short bar slides along as the bytes arrive, so it moves while
// data comes in and stands still when it stops.
class ProgressBevel final : public BevelFrame {
  Q_OBJECT
 public:
  explicit ProgressBevel(QWidget* parent);

  // See WindowOps::setProgress. Repaints only when the picture changes, and
  // at most every kRepaintMs, so a call per received chunk costs next to
  // nothing.
  void setProgress(long done, long total);
  // As often as the log pane shows new lines while a dump pours in.
  static constexpr int kRepaintMs = 100;
  // A change waits for its repaint.
  bool repaintPending() const;

  // Bytes that move the sliding bar of a capture by one pixel.
  static constexpr long kBytesPerStep = 32;

  // The part of the inside the bar covers now, as [start, start + width)
  // pixels from the left of the inside; width 0 when idle.
  struct Span {
    int start = 0;
    int width = 0;
    bool operator==(const Span&) const = default;
  };
  Span span() const { return span_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Span spanFor(long done, long total) const;
  int insideWidth() const;

  long done_ = 0;
  long total_ = 0;
  Span span_;
  PacedCall* repaint_;
};

}  // namespace telvano
