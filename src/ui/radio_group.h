#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

namespace telvano {

// A framed group of radio buttons chosen by index, laid out one below the
// other as the form's radio group arranges its items. The user's click that
// changes the chosen item emits itemClicked(); setItemIndex() emits nothing,
// so the window decides when the click handler runs.
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QStringList& items, QWidget* parent);

  // -1 when no item is chosen.
  int itemIndex() const;
  void setItemIndex(int index);
  QRadioButton* item(int index) const;

 signals:
  void itemClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  QButtonGroup buttons_;
  int shown_ = -1;  // the index the last click or setItemIndex left
};

}  // namespace telvano
