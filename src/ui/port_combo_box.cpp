#include "ui/port_combo_box.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <algorithm>

namespace telvano {

namespace {

// Draws "name  —  description" in the drop-down. Only the drawing changes:
// the item's text, which choosing it copies into the box, stays the name.
class PortItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString description = index.data(PortComboBox::kDescriptionRole).toString();
    if (!description.isEmpty()) option->text += QStringLiteral("  \u2014  ") + description;
  }
};

}  // namespace

PortComboBox::PortComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new PortItemDelegate(this));
}

void PortComboBox::showPopup() {
  emit popupAboutToShow();
  // The box keeps its designed width; the list is as wide as its longest
  // entry, so the by-id names and descriptions can be read.
  QAbstractItemView* list = view();
  const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24;
  list->setMinimumWidth(std::max(width(), needed));
  QComboBox::showPopup();
}

}  // namespace telvano
