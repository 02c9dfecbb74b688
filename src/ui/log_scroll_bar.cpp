#include "ui/log_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace telvano {

LogScrollBar::LogScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

LogScrollBar::Look LogScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Look l;
  l.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  l.atStart = value() <= minimum();
  l.atEnd = value() >= maximum();
  l.scrollable = minimum() < maximum();
  return l;
}

void LogScrollBar::setAll(int minimum, int maximum, int pageStep, int value) {
  settingAll_ = true;
  setRange(minimum, maximum);
  setPageStep(pageStep);
  setValue(value);
  settingAll_ = false;
  if (!hasPainted_ || look() != painted_) update();
}

void LogScrollBar::sliderChange(SliderChange change) {
  if (settingAll_) return;
  // What is on screen is what the last paint saw; a paint still to come
  // shows the state it finds then.
  if (change != SliderOrientationChange && hasPainted_ && look() == painted_) return;
  QScrollBar::sliderChange(change);
}

void LogScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = look();
  hasPainted_ = true;
  QScrollBar::paintEvent(event);
}

}  // namespace telvano
