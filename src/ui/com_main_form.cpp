#include "ui/com_main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "commands/file_failure_text.h"
#include "commands/option_controls.h"
#include "commands/settings_mapping.h"
#include "commands/synth_choice_controls.h"
#include "commands/synth_table_loading.h"
#include "commands/sysex_file_commands.h"
#include "commands/window_preferences.h"
#include "commands/window_handlers.h"
#include "transfer/plain_sleep.h"
#include "transfer/test_transmission.h"
#include "transfer/timer_tick.h"
#include "commands/exit_sequence.h"
#include "ui/guarded_call.h"
#include "ui/log_pane.h"
#include "ui/pause_spin_box.h"
#include "commands/port_opening.h"
#include "ui/port_combo_box.h"
#include "ui/qt_ui_executor.h"
#include "ui/qt_window_ops.h"
#include "ui/radio_group.h"
#include "commands/transfer_session.h"
#include "transfer/unsaved_dump.h"
#include "ui/user_dialogs.h"

namespace telvano {

namespace {

std::unique_ptr<UserDialogs> OrRealDialogs(std::unique_ptr<UserDialogs> dialogs) {
  if (dialogs) return dialogs;
  return std::make_unique<QtUserDialogs>();
}

}  // namespace

TForm1::TForm1(Services services)
    : QWidget(nullptr),
      state_(services.state),
      options_(services.options),
      engine_(services.engine),
      settings_(services.settings),
      listPorts_(std::move(services.listPorts)),
      preferences_(services.preferences),
      dialogs_(OrRealDialogs(std::move(services.dialogs))),
      executor_(std::make_unique<QtUiExecutor>()),
      window_(std::make_unique<QtWindowOps>(*this, *executor_, *dialogs_, services.preferences)),
      session_(std::make_unique<TransferSession>(state_, options_, engine_, *executor_,
                                                 FrontEnd(*window_),
                                                 PlainSleep)),
      ctx_(session_->context()) {
  buildControls();
  setTabOrder();
  connectHandlers();
  // Received chunks may load the multi-block dump's countdown while the
  // timer stands still.
  executor_->setAfterTasks([this] {
    if (CountdownRunning(state_) && !Timer1->isActive()) Timer1->start();
  });
  // A failure here is a failed start-up: it reaches the start code, which
  // shows it and ends the program.
  FormCreate();
  session_->install();
}

TForm1::~TForm1() {
  // No report may reach the window once it is gone: release a worker that
  // waits for the UI thread, then wait until its report has returned.
  executor_->close();
  session_->shut();
}

WindowOps& TForm1::windowOps() { return *window_; }

void TForm1::connectHandlers() {
  auto onClick = [this](QAbstractButton* button, void (TForm1::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] {
      RunGuarded([this, handler] { (this->*handler)(); });
    });
  };
  onClick(Button_Open, &TForm1::Button_OpenClick);
  onClick(Button_Send, &TForm1::Button_SendClick);
  onClick(Bt_Load, &TForm1::Bt_LoadClick);
  onClick(Bt_Store, &TForm1::Bt_StoreClick);
  onClick(Button1, &TForm1::Button1Click);
  onClick(Button2, &TForm1::Button2Click);
  onClick(Button3, &TForm1::Button3Click);
  onClick(Button4, &TForm1::Button4Click);
  // Only the user's clicks: a change made by the program runs the handler
  // through QtWindowOps.
  onClick(CheckBox1, &TForm1::CheckBox1Click);
  onClick(CheckBox2, &TForm1::CheckBox2Click);
  onClick(CheckBox3, &TForm1::CheckBox3Click);
  onClick(Bt_Pace, &TForm1::Bt_PaceClick);
  // A value the user has finished with (see PauseSpinBox); the program's
  // own settings run the handler through QtWindowOps.
  connect(SpinEdit_Pause, &QSpinBox::valueChanged, this,
          [this] { RunGuarded([this] { SpinEdit_PauseChange(); }); });
  // The user's pick; the program's own choice runs the handler through
  // QtWindowOps.
  connect(ComboBox2, &QComboBox::activated, this,
          [this] { RunGuarded([this] { ComboBox2Change(); }); });
  connect(RadioGroup1, &RadioGroup::itemClicked, this,
          [this] { RunGuarded([this] { RadioGroup1Click(); }); });
  // The user's pick from the list and every edit of the typed text; the
  // program's own changes of the text emit neither.
  connect(ComboBox1, &QComboBox::textActivated, this,
          [this] { RunGuarded([this] { ComboBox1Change(); }); });
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
          [this] { RunGuarded([this] { ComboBox1Change(); }); });
  // Enter in the port box means the name just typed: "Open port", not the
  // form's default button (see eventFilter).
  ComboBox1->lineEdit()->installEventFilter(this);
  connect(ComboBox1, &PortComboBox::popupAboutToShow, this,
          [this] { RunGuarded([this] { ComboBox1DropDown(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
}

void TForm1::FormCreate() {
  ReadSettings(settings_, *window_, options_);
  if (preferences_ != nullptr) RestoreWindowPreferences(*preferences_, *window_, options_);
  FillPortList(*window_, options_, listPorts_ ? listPorts_() : std::vector<PortChoice>{});
  // The instruments: the user's own synths.txt lives beside the settings.
  std::vector<std::string> problems;
  synths_ = LoadSynthTable(settings_.directory(), problems);
  for (const std::string& problem : problems) window_->appendLog(" Instrument table: " + problem + " ");
  FillSynthChoice(*window_, synths_);
}

void TForm1::Button_OpenClick() { telvano::Button_OpenClick(ctx_); }
void TForm1::ComboBox1Change() { telvano::ComboBox1Change(*window_, options_); }
void TForm1::ComboBox1DropDown() {
  RefillPortList(*window_, listPorts_ ? listPorts_() : std::vector<PortChoice>{});
}
void TForm1::RadioGroup1Click() { telvano::RadioGroup1Click(*window_, options_); }
void TForm1::CheckBox1Click() { telvano::CheckBox1Click(*window_, options_); }
void TForm1::CheckBox2Click() { telvano::CheckBox2Click(*window_, options_); }
void TForm1::Button_SendClick() { SayPreferencesFailure(SendTestKeepingText(ctx_, *window_, preferences_)); }
void TForm1::SpinEdit_PauseChange() {
  telvano::SpinEdit_PauseChange(*window_, options_);
  if (preferences_ != nullptr) SayPreferencesFailure(StorePauseAfterBlock(*preferences_, options_));
}

void TForm1::Bt_PaceClick() {
  if (telvano::Bt_PaceClick(*window_, options_) && preferences_ != nullptr) {
    SayPreferencesFailure(StoreWritePace(*preferences_, options_));
  }
}
void TForm1::CheckBox3Click() {
  telvano::CheckBox3Click(*window_, options_);
  if (preferences_ != nullptr) SayPreferencesFailure(StoreVerifyAfterWrite(*preferences_, options_));
}

void TForm1::ComboBox2Change() {
  const SynthChosen chosen = telvano::ComboBox2Change(*window_, options_, synths_);
  synth_ = chosen.entry;
  if (chosen.chunkPaceChanged && preferences_ != nullptr) {
    SayPreferencesFailure(StoreWritePace(*preferences_, options_));
  }
}

void TForm1::SayPreferencesFailure(const FileResult& result) {
  if (!result.ok()) window_->appendLog(FileFailureLine(result));
}
void TForm1::Button2Click() {
  if (synth_ != nullptr) {
    ArmDumpOf(ctx_, *window_, *synth_);
  } else {
    telvano::Button2Click(ctx_);
  }
}
void TForm1::Button1Click() { telvano::Button1Click(ctx_, *window_); }
void TForm1::Bt_LoadClick() { telvano::Bt_LoadClick(ctx_, *window_); }
void TForm1::Bt_StoreClick() { telvano::Bt_StoreClick(ctx_, *window_); }
void TForm1::Timer1Timer() {
  telvano::Timer1Timer(ctx_);
  // Ticking on would change nothing but the idle program's wake-ups.
  if (!CountdownRunning(state_)) Timer1->stop();
}

void TForm1::Button3Click() {
  // A dialog left open would hold up the test's Note Off.
  if (RefusedWhileTestRuns(ctx_)) return;
  if (aboutBox_ != nullptr) aboutBox_->exec();
}

void TForm1::Button4Click() {
  exiting_ = true;
  const bool closed = telvano::Button4Click(
      ctx_, [this] { WriteSettings(settings_, *window_, options_); },
      [this] { close(); });
  if (!closed) exiting_ = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Exit has asked already, stored the settings and stopped the engine; any
  // other way of closing has done none of it.
  if (!exiting_) {
    bool keep = false;
    RunGuarded([this, &keep] { keep = !ConfirmDropUnsavedDump(ctx_); });
    if (keep) {
      event->ignore();
      return;
    }
    RunGuarded([this] { WriteSettings(settings_, *window_, options_); });
  }
  RunGuarded([this] { StopLinkBeforeClose(ctx_, kCloseBoxWaitLimitMs); });
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here whole: the opening moves the focus away from the box, and
      // the key must not go on to press "Send test" as well.
      if (Button_Open->isEnabled()) Button_Open->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Enter that no control took for itself (the test data field, the check
  // boxes) presses the default button, "Send test". The port box's Enter
  // never comes here (see eventFilter).
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && Button_Send->isEnabled()) {
    Button_Send->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace telvano
