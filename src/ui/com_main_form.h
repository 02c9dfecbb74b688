#pragma once

#include <QWidget>
#include <memory>

#include "serial/serial_link.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "commands/port_selection.h"
#include "files/file_result.h"
#include "synths/synth_table.h"
#include "ui/port_combo_box.h"
#include "ui/user_dialogs.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace telvano {

class PreferencesFile;
class ApdStatusLight;
class AutoSizeLabel;
class BevelFrame;
class ProgressBevel;
class LogPane;
class PauseSpinBox;
class QtUiExecutor;
class QtWindowOps;
class RadioGroup;
class SettingsFile;
class TransferSession;

// The main window: every command as a button, the choice of port and
// converter, the status line and lamp, the test data field and the log pane.
// Its handlers keep the names of the form's events; the work is done by the
// transfer, file and port logic, which reach the window only through
// WindowOps (QtWindowOps here).
class TForm1 : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    TransferState& state;
    // The user's choices: the window shows them and its choice controls'
    // handlers set them; they outlive the window.
    TransferOptions& options;
    SerialLink& engine;
    SettingsFile& settings;
    PortLister listPorts;
    // Null: the real message boxes and file dialogs.
    std::unique_ptr<UserDialogs> dialogs;
    // Null: the file dialogs remember no folder between runs, and the pause
    // and the test text are not kept either.
    PreferencesFile* preferences = nullptr;
  };

  // Builds the controls, runs FormCreate (settings, port list) and then
  // installs the serial event handler into the engine.
  explicit TForm1(Services services);
  ~TForm1() override;

  // The window shown by "About"; it is made after the main window.
  void setAboutBox(QDialog* about) { aboutBox_ = about; }

  WindowOps& windowOps();
  TransferContext& context() { return ctx_; }
  QtUiExecutor& executor() { return *executor_; }

  // Handlers, named after their controls and events.
  void FormCreate();
  void Button_OpenClick();
  void ComboBox1Change();
  // The drop-down is about to open: the list is made again.
  void ComboBox1DropDown();
  void RadioGroup1Click();
  void CheckBox1Click();
  void CheckBox2Click();
  void Button_SendClick();
  void SpinEdit_PauseChange();
  void Bt_PaceClick();
  void CheckBox3Click();
  void ComboBox2Change();
  void Button2Click();
  void Button1Click();
  void Bt_LoadClick();
  void Bt_StoreClick();
  void Timer1Timer();
  void Button3Click();
  void Button4Click();

  // The controls, in the order the form declares them.
  QPushButton* Button_Open;
  QLineEdit* Edit_Data;
  QPushButton* Button_Send;
  BevelFrame* Panel1;
  QPushButton* Bt_Store;
  QPushButton* Bt_Load;
  QPushButton* Button1;
  QPushButton* Button2;
  AutoSizeLabel* Label8;
  AutoSizeLabel* Label9;
  QPushButton* Button3;
  QLabel* Label4;
  QPushButton* Button4;
  BevelFrame* Bevel1;
  ProgressBevel* Bevel2;
  ApdStatusLight* ApdStatusLight2;
  PortComboBox* ComboBox1;
  AutoSizeLabel* Label1;
  AutoSizeLabel* Label2;
  RadioGroup* RadioGroup1;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  LogPane* Memo;
  QTimer* Timer1;
  AutoSizeLabel* Label3;
  AutoSizeLabel* Label5;
  PauseSpinBox* SpinEdit_Pause;
  QPushButton* Bt_Pace;
  QCheckBox* CheckBox3;
  AutoSizeLabel* Label6;
  QComboBox* ComboBox2;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void setTabOrder();
  void connectHandlers();
  // preferences.ini could not be written: the log says so.
  void SayPreferencesFailure(const FileResult& result);

  TransferState& state_;
  TransferOptions& options_;
  SerialLink& engine_;
  SettingsFile& settings_;
  PortLister listPorts_;
  // Null: nothing is kept between runs.
  PreferencesFile* preferences_;
  std::unique_ptr<UserDialogs> dialogs_;
  std::unique_ptr<QtUiExecutor> executor_;
  std::unique_ptr<QtWindowOps> window_;
  // The wiring to the engine that the command line shares.
  std::unique_ptr<TransferSession> session_;
  TransferContext& ctx_;
  QDialog* aboutBox_ = nullptr;
  // The instruments of ComboBox2 (built in, and the user's synths.txt), and
  // the one chosen there: "Memory dump" asks it for its dump.
  SynthTable synths_;
  const SynthEntry* synth_ = nullptr;
  // Exit is closing the window: it has asked its question and stopped the
  // engine already.
  bool exiting_ = false;
};

// The window's caption, blanks included. It names the system the tool runs
// on; this build is for Linux only (termios).
inline constexpr const char* kMainWindowCaption =
    "    TELVANO    ( MIDI - RS232 /USB   for Linux )    20.11.2017 ";

}  // namespace telvano
