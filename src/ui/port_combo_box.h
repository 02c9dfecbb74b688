#pragma once

#include <QComboBox>

namespace telvano {

// The port box: an editable combo box whose drop-down is filled again each
// time it opens (popupAboutToShow), so a converter plugged in after the start
// shows up, and whose items show the port's description beside its name.
// The text that choosing an item puts into the box is the name alone: it is
// what the engine opens and the settings keep.
class PortComboBox : public QComboBox {
  Q_OBJECT
 public:
  // Where an item keeps its description.
  static constexpr int kDescriptionRole = Qt::UserRole + 1;

  explicit PortComboBox(QWidget* parent);

  void showPopup() override;

 signals:
  void popupAboutToShow();
};

}  // namespace telvano
