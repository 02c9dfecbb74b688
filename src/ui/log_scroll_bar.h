#pragma once

#include <QRect>
#include <QScrollBar>

namespace telvano {

// The log pane's scroll bar. While a dump pours in, its range grows with
// every frame, and a scroll bar repaints on every change of range or value,
// even when its handle, already at its smallest and at the bottom, stays
// where it was. Painting it costs as much as the text it scrolls, so a change
// that leaves its picture as it is paints nothing.
class LogScrollBar final : public QScrollBar {
  Q_OBJECT
 public:
  LogScrollBar(Qt::Orientation orientation, QWidget* parent);

  // Range, page and value in one step: the handle moves at most once, and
  // the bar repaints only if the end result looks different. Set one after
  // the other, a growing range with the value kept at its end would first
  // pull the handle up and then push it back down, a repaint for nothing.
  void setAll(int minimum, int maximum, int pageStep, int value);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the range and the value decide of the picture.
  struct Look {
    QRect handle;
    bool atStart = false;
    bool atEnd = false;
    bool scrollable = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const;

  Look painted_;
  bool hasPainted_ = false;
  bool settingAll_ = false;
};

}  // namespace telvano
