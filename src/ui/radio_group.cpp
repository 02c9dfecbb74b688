#include "ui/radio_group.h"

#include <QFontMetrics>
#include <QRadioButton>

namespace telvano {

RadioGroup::RadioGroup(const QStringList& items, QWidget* parent) : QGroupBox(parent) {
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_.addButton(button, i);
  }
  // A click on the item already chosen changes nothing and runs nothing.
  connect(&buttons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == shown_) return;
    shown_ = id;
    emit itemClicked();
  });
  arrange();
}

int RadioGroup::itemIndex() const { return buttons_.checkedId(); }

void RadioGroup::setItemIndex(int index) {
  shown_ = index;
  if (index < 0 || index >= buttons_.buttons().size()) {
    // An exclusive group cannot have its last choice taken back directly.
    buttons_.setExclusive(false);
    for (QAbstractButton* b : buttons_.buttons()) b->setChecked(false);
    buttons_.setExclusive(true);
    shown_ = -1;
    return;
  }
  buttons_.button(index)->setChecked(true);
}

QRadioButton* RadioGroup::item(int index) const {
  return qobject_cast<QRadioButton*>(buttons_.button(index));
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  arrange();
}

// The items share the height below a caption line evenly, with a margin of
// five pixels on each side, as the form's radio groups place them.
void RadioGroup::arrange() {
  const int rows = static_cast<int>(buttons_.buttons().size());
  if (rows == 0) return;
  const int textHeight = QFontMetrics(font()).height();
  const int free = height() - textHeight - 5;
  const int rowHeight = std::max(1, free / rows);
  const int top = textHeight + 1 + (free % rows) / 2;
  for (int i = 0; i < rows; ++i) {
    buttons_.button(i)->setGeometry(8, top + i * rowHeight, width() - 10, rowHeight);
  }
}

}  // namespace telvano
