/*
 * Labels that keep their designed size as a minimum and grow when the current font needs more
 * room. The fit runs when the geometry or the text is set through this class, so after a font
 * change one of the two has to be set again.
 */
#include "ui/auto_size_label.h"

#include <QFontMetrics>
#include <algorithm>

namespace telvano {

namespace {

void MakePlain(QLabel* label) {
  // Rich text would fold the runs of blanks that the captions rely on.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(false);
}

}  // namespace

AutoSizeLabel::AutoSizeLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  MakePlain(this);
  QLabel::setText(text);
}

void AutoSizeLabel::setDesignGeometry(int left, int top, int width, int height) {
  designSize_ = QSize(width, height);
  setGeometry(left, top, width, height);
  fit();
}

void AutoSizeLabel::setLabelText(const QString& text) {
  QLabel::setText(text);
  fit();
}

void AutoSizeLabel::fit() {
  // A label without a design size is left as it is.
  if (!designSize_.isValid()) return;
  const QFontMetrics metrics(font());
  const int needed = metrics.horizontalAdvance(text());
  // Designed 72 wide, a text of 90 gets 90 and one of 60 keeps 72.
  resize(std::max(designSize_.width(), needed), std::max(designSize_.height(), metrics.height()));
}

QLabel* MakeFixedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  MakePlain(label);
  label->setText(text);
  return label;
}

}  // namespace telvano
