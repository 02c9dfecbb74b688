/*
 * Carries out the window operations by looking up the form's widget for a Control and casting it
 * to the Qt type the operation needs. A control of another kind fails the cast, so a setter does
 * nothing and a getter gives a neutral value. Where a setter has to act like the user, it compares
 * first, changes the widget and then calls the form's handler itself. File dialogs share one
 * remembered folder through the preferences, and processPendingWork() joins the event loop with
 * the executor's queue, so a long command can keep the window current.
 */
#include "ui/qt_window_ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "files/preferences_file.h"
#include "ui/auto_size_label.h"
#include "ui/com_main_form.h"
#include "ui/file_filter.h"
#include "ui/guarded_call.h"
#include "ui/log_pane.h"
#include "ui/pause_spin_box.h"
#include "ui/port_combo_box.h"
#include "ui/progress_bevel.h"
#include "ui/qt_ui_executor.h"
#include "ui/radio_group.h"
#include "ui/status_light.h"
#include "ui/user_dialogs.h"

namespace telvano {

namespace {

const QColor kLime(0, 255, 0);
const QColor kSilver(192, 192, 192);

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QtWindowOps::QtWindowOps(TForm1& form, QtUiExecutor& executor, UserDialogs& dialogs,
                         PreferencesFile* preferences)
    : form_(form), executor_(executor), dialogs_(dialogs), preferences_(preferences) {}

// An empty result makes QtUserDialogs skip setDirectory(), which leaves the starting folder to Qt.
QString QtWindowOps::dialogFolder() const {
  if (preferences_ == nullptr) return {};
  return Q(DialogStartFolder(preferences_->lastFolder(), std::getenv("HOME")));
}

void QtWindowOps::rememberFolderOf(const QString& chosen) {
  if (preferences_ == nullptr) return;
  // absolutePath() drops the file name, so /home/a/x.bin is remembered as /home/a.
  preferences_->setLastFolder(QFileInfo(chosen).absolutePath().toStdString());
}

QWidget* QtWindowOps::widget(Control control) const {
  switch (control) {
    case Control::Button_Open: return form_.Button_Open;
    case Control::Button_Send: return form_.Button_Send;
    case Control::Button1: return form_.Button1;
    case Control::Button2: return form_.Button2;
    case Control::Button3: return form_.Button3;
    case Control::Button4: return form_.Button4;
    case Control::Bt_Load: return form_.Bt_Load;
    case Control::Bt_Store: return form_.Bt_Store;
    case Control::CheckBox1: return form_.CheckBox1;
    case Control::CheckBox2: return form_.CheckBox2;
    case Control::RadioGroup1: return form_.RadioGroup1;
    case Control::ComboBox1: return form_.ComboBox1;
    case Control::Edit_Data: return form_.Edit_Data;
    case Control::Label1: return form_.Label1;
    case Control::Label4: return form_.Label4;
    case Control::Label9: return form_.Label9;
    case Control::SpinEdit_Pause: return form_.SpinEdit_Pause;
    case Control::Bt_Pace: return form_.Bt_Pace;
    case Control::CheckBox3: return form_.CheckBox3;
    case Control::ComboBox2: return form_.ComboBox2;
    // The timer is not a widget. qobject_cast passes the null on, so text() or setValue() on it
    // has no effect; setEnabled() handles it before asking here.
    case Control::Timer1: return nullptr;
  }
  return nullptr;
}

void QtWindowOps::appendLog(const std::string& line) { form_.Memo->addLine(std::string_view(line)); }

void QtWindowOps::clearLog() { form_.Memo->clearLines(); }

void QtWindowOps::setText(Control control, const std::string& text) {
  QWidget* w = widget(control);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Showing a listed name selects it; any other text is only shown.
    // Neither emits the user's signals that run ComboBox1Change.
    const int index = combo->findText(Q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // For unlisted text the index is -1, which also empties an editable box. The text must
    // therefore be put in afterwards, or it would be wiped.
    combo->setCurrentIndex(index);
    if (index < 0) combo->setEditText(Q(text));
  } else if (auto* autoLabel = qobject_cast<AutoSizeLabel*>(w)) {
    // Tried before the plain QLabel branch, so that such a label gets its text through
    // setLabelText().
    autoLabel->setLabelText(Q(text));
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(Q(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(Q(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // A check box is a QAbstractButton too, so its caption is set here.
    button->setText(Q(text));
  }
  // A label or caption shows at once, as the next processing paints it.
}

std::string QtWindowOps::text(Control control) {
  QWidget* w = widget(control);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  return {};
}

void QtWindowOps::setEnabled(Control control, bool enabled) {
  if (control == Control::Timer1) {
    // Enabling a running timer must not restart its interval.
    if (enabled && !form_.Timer1->isActive()) form_.Timer1->start();
    if (!enabled) form_.Timer1->stop();
    return;
  }
  if (QWidget* w = widget(control)) w->setEnabled(enabled);
}

bool QtWindowOps::isChecked(Control control) {
  auto* box = qobject_cast<QCheckBox*>(widget(control));
  return box != nullptr && box->isChecked();
}

// The early return keeps the handler from running when nothing changes. QCheckBox::setChecked()
// does not emit clicked(), so the handler is called by hand, after the change, and finds the new
// state in the box.
void QtWindowOps::setChecked(Control control, bool checked) {
  auto* box = qobject_cast<QCheckBox*>(widget(control));
  if (box == nullptr || box->isChecked() == checked) return;
  box->setChecked(checked);
  if (control == Control::CheckBox1) form_.CheckBox1Click();
  if (control == Control::CheckBox2) form_.CheckBox2Click();
  if (control == Control::CheckBox3) form_.CheckBox3Click();
}

int QtWindowOps::itemIndex(Control control) {
  if (control == Control::RadioGroup1) return form_.RadioGroup1->itemIndex();
  if (control == Control::ComboBox2) return form_.ComboBox2->currentIndex();
  return -1;
}

// RadioGroup::setItemIndex() emits no itemClicked(), so the click handler is run from here. Asking
// for the index already chosen runs nothing.
void QtWindowOps::setItemIndex(Control control, int index) {
  if (control == Control::RadioGroup1) {
    if (form_.RadioGroup1->itemIndex() == index) return;
    form_.RadioGroup1->setItemIndex(index);
    form_.RadioGroup1Click();
  } else if (control == Control::ComboBox2) {
    if (form_.ComboBox2->currentIndex() == index) return;
    form_.ComboBox2->setCurrentIndex(index);
    form_.ComboBox2Change();
  }
}

void QtWindowOps::setChoiceList(Control control, const std::vector<ChoiceItem>& items) {
  if (control != Control::ComboBox2) return;
  QComboBox* combo = form_.ComboBox2;
  combo->clear();
  for (const ChoiceItem& item : items) {
    combo->addItem(Q(item.text));
    if (!item.tip.empty()) combo->setItemData(combo->count() - 1, Q(item.tip), Qt::ToolTipRole);
  }
  // The first item becomes the choice, or none when the list is empty. Unlike setItemIndex(), this
  // does not call ComboBox2Change() itself.
  combo->setCurrentIndex(items.empty() ? -1 : 0);
}

int QtWindowOps::value(Control control) {
  auto* box = qobject_cast<QSpinBox*>(widget(control));
  return box != nullptr ? box->value() : 0;
}

void QtWindowOps::setValue(Control control, int value) {
  auto* box = qobject_cast<QSpinBox*>(widget(control));
  if (box == nullptr) return;
  const int before = box->value();
  {
    // The user's signal stays for the user; the handler runs once, below.
    const QSignalBlocker quiet(box);
    // QSpinBox clips the value to its range, so the test below compares what the box took and not
    // what was asked for. With the box at its maximum, a still larger value changes nothing and
    // the handler stays quiet.
    box->setValue(value);
  }
  if (box->value() != before && control == Control::SpinEdit_Pause) form_.SpinEdit_PauseChange();
}

void QtWindowOps::setPortList(const std::vector<PortChoice>& choices) {
  PortComboBox* combo = form_.ComboBox1;
  combo->clear();
  for (const PortChoice& choice : choices) {
    combo->addItem(Q(choice.name));
    const int item = combo->count() - 1;
    combo->setItemData(item, Q(choice.description), PortComboBox::kDescriptionRole);
    if (!choice.description.empty()) combo->setItemData(item, Q(choice.description), Qt::ToolTipRole);
  }
  // QComboBox selects the first item by itself when items are added to an empty box; this takes
  // that choice back, so a fresh list starts with no port chosen.
  combo->setCurrentIndex(-1);
}

void QtWindowOps::setPortLamp(bool lit) {
  // An unlit lamp is filled with its notLitColor, so kSilver set here as the lit colour does not
  // show.
  form_.ApdStatusLight2->setLitColor(lit ? kLime : kSilver);
  form_.ApdStatusLight2->setLit(lit);
}

void QtWindowOps::setProgress(long done, long total) { form_.Bevel2->setProgress(done, total); }

void QtWindowOps::beep() { QApplication::beep(); }

void QtWindowOps::showError(const std::string& text) { dialogs_.showError(&form_, Q(text)); }

bool QtWindowOps::askYesNo(const std::string& text) { return dialogs_.askYesNo(&form_, Q(text)); }

std::optional<std::string> QtWindowOps::chooseOpenFile(const std::string& filter,
                                                       const std::string& fileName) {
  auto chosen = dialogs_.chooseOpenFile(&form_, QtNameFilters(filter), Q(fileName), dialogFolder());
  if (!chosen) return std::nullopt;
  // Reached only after a choice, so a cancelled dialog leaves the remembered folder as it was.
  rememberFolderOf(*chosen);
  return chosen->toStdString();
}

std::optional<std::string> QtWindowOps::chooseSaveFile(const std::string& filter,
                                                       const std::string& defaultExt) {
  auto chosen = dialogs_.chooseSaveFile(&form_, QtNameFilters(filter), Q(defaultExt), lastSaveName_,
                                        dialogFolder());
  if (!chosen) return std::nullopt;
  rememberFolderOf(*chosen);
  // This is the full path, so the next save dialog opens in that file's folder even if
  // dialogFolder() has since moved elsewhere.
  lastSaveName_ = *chosen;
  return chosen->toStdString();
}

// Also true for a folder of that name.
bool QtWindowOps::fileExists(const std::string& path) { return QFileInfo::exists(Q(path)); }

std::optional<WindowOps::PaceChoice> QtWindowOps::chooseWritePace(PaceChoice current) {
  const auto chosen =
      dialogs_.chooseWritePace(&form_, {current.chunkBytes, current.chunkDelayMs});
  if (!chosen) return std::nullopt;
  return PaceChoice{chosen->chunkBytes, chosen->chunkDelayMs};
}

void QtWindowOps::processPendingWork() {
  // A line added just before must show now, not at the pane's next frame.
  form_.Memo->paintNow();
  // Handles user input and timers as well, so handlers may run and change the form before this
  // returns; callers must allow for that.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Reports queued after the wake-up events were dispatched.
  executor_.runPending();
}

// Blocks the calling thread: on the UI thread nothing is painted and no event is handled until the
// time is up.
void QtWindowOps::pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Holds one waiting task at a time: a new call replaces the task and restarts the interval. After
// runAfter(500, A) and, 200 ms later, runAfter(300, B), A is dropped and B runs 300 ms after the
// second call. An empty task cancels the waiting one. The timer's lambda uses this object, which
// must therefore exist whenever the timer can fire.
void QtWindowOps::runAfter(int milliseconds, std::function<void()> task) {
  if (afterTimer_ == nullptr) {
    // Parented to the window: it stops with it, and never fires into a
    // window that is gone.
    afterTimer_ = new QTimer(&form_);
    afterTimer_->setSingleShot(true);
    QObject::connect(afterTimer_, &QTimer::timeout, &form_, [this] {
      // Taken first: the task may well ask for the next one.
      std::function<void()> due = std::move(afterTask_);
      // A moved-from std::function may still hold something, so it is emptied explicitly. This has
      // to precede the call, or it would wipe a task that the running one has just set.
      afterTask_ = nullptr;
      if (due) RunGuarded(due);
    });
  }
  afterTask_ = std::move(task);
  if (afterTask_) {
    afterTimer_->start(milliseconds);
  } else {
    afterTimer_->stop();
  }
}

}  // namespace telvano
