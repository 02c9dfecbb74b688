#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_choice.h"
#include "transfer/questions.h"
#include "transfer/transfer_events.h"
#include "transfer/ui_loop.h"

namespace telvano {

// The controls of the main window that the logic touches, by their form names.
enum class Control {
  Button_Open,  // "Open port" / "Close" (also "STOP !" while a dump runs)
  Button_Send,  // "Send test"
  Button1,      // "SysEx file save"
  Button2,      // "Memory dump"
  Button3,      // "About"
  Button4,      // "Exit"
  Bt_Load,      // "SysEx file open"
  Bt_Store,     // "Write to memory"
  CheckBox1,    // "virtual  (USB)": the USB converter at 31250 Bd
  CheckBox2,    // "multi blocks"
  RadioGroup1,  // handshake of the RS-232 converters: "CTS" (item 0) / "RTS" (item 1)
  ComboBox1,    // the Port box: the list of ports, or a typed name
  Edit_Data,    // the test data field beside "Send test"
  Label1,       // names the converter type and its speed
  Label4,       // the status line above the log
  Label9,       // port status: "Closed" / "Open"
  Timer1,       // the 100 ms tick (multi-block end, settling time)
  SpinEdit_Pause,  // "pause after each block" of a write, in ms, under Edit_Data
  Bt_Pace,     // "write pace...": the chunk size and the delay after each chunk
  CheckBox3,   // "verify after write": the memory is read back and compared
  ComboBox2,   // the synthesizer: "any", or an instrument of the table
};

// The seven controls that a running transfer disables, always switched in
// this order.
inline constexpr Control kCommandControls[] = {
    Control::Button_Send, Control::Button1, Control::Button2, Control::Button3,
    Control::Bt_Load,     Control::Bt_Store, Control::CheckBox2,
};

// The filter of both SysEx file dialogs: two entries, "description|pattern".
inline constexpr const char* kSysExFileFilter =
    "SysEx Files (*.syx )|*.syx;|All Files (*.*)|*.*";

// The main window, as the logic sees it: its controls, its log, its progress
// bar, its message boxes and dialogs. It is a front end of the core too: the
// core's events go to its log and bar, its questions to Yes/No boxes. The Qt
// window implements it; tests use a fake that records every effect in order.
// All calls are made on the UI thread.
class WindowOps : public TransferEvents, public Questions, public UiLoop {
 public:
  virtual void appendLog(const std::string& line) = 0;
  virtual void clearLog() = 0;

  // Caption of a button or label, text of Edit_Data or ComboBox1. Setting the
  // text of ComboBox1 runs no change handler.
  virtual void setText(Control control, const std::string& text) = 0;
  virtual std::string text(Control control) = 0;
  virtual void setEnabled(Control control, bool enabled) = 0;

  // Checked state of CheckBox1/CheckBox2. Setting a different value runs the
  // control's click handler, as a user's click would. Only those handlers
  // read a choice control; the logic reads TransferOptions.
  virtual bool isChecked(Control control) = 0;
  virtual void setChecked(Control control, bool checked) = 0;
  // ItemIndex of RadioGroup1 (-1: nothing chosen). Same rule for setting.
  virtual int itemIndex(Control control) = 0;
  virtual void setItemIndex(Control control, int index) = 0;
  // Value of the number box SpinEdit_Pause. Same rule for setting: a
  // different value runs its change handler. A front end without number
  // boxes keeps these: it reads 0 and shows nothing.
  virtual int value(Control control) {
    (void)control;
    return 0;
  }
  virtual void setValue(Control control, int value) {
    (void)control;
    (void)value;
  }

  // The port list of ComboBox1: each item shows its name and description;
  // choosing one puts the name alone into the box. Replacing the list leaves
  // the box empty; selecting from the program runs no handler.
  virtual void setPortList(const std::vector<PortChoice>& choices) = 0;

  // The items of a list to choose from (ComboBox2): each shows its text,
  // with a tip that says more. Replacing the list chooses its first item and
  // runs no handler; itemIndex/setItemIndex read and choose, as for
  // RadioGroup1. A front end without such a list keeps these.
  struct ChoiceItem {
    std::string text;
    std::string tip;
  };
  virtual void setChoiceList(Control control, const std::vector<ChoiceItem>& items) {
    (void)control;
    (void)items;
  }

  // The port lamp: lit lime, or unlit silver.
  virtual void setPortLamp(bool lit) = 0;

  // The thin progress bar under the status line (Bevel2). total > 0: `done`
  // of `total` bytes have been handed to the port; total 0 and done > 0:
  // `done` bytes have arrived so far, of an unknown whole; both 0: nothing
  // runs, and the bar looks like the separator it stands in for. Cheap
  // enough to call for every chunk.
  virtual void setProgress(long done, long total) = 0;

  // The system's default alert sound; returns at once.
  virtual void beep() = 0;
  // Modal error box: the text, caption "Error", error icon, OK button.
  virtual void showError(const std::string& text) = 0;
  // Modal question with Yes and No, empty caption, no icon. True for Yes.
  virtual bool askYesNo(const std::string& text) = 0;

  // File dialogs. The filter is kSysExFileFilter. Empty optional: cancelled.
  virtual std::optional<std::string> chooseOpenFile(const std::string& filter,
                                                    const std::string& fileName) = 0;
  virtual std::optional<std::string> chooseSaveFile(const std::string& filter,
                                                    const std::string& defaultExt) = 0;
  virtual bool fileExists(const std::string& path) = 0;
  // The write's pace inside a block, asked in a small dialog that shows the
  // current figures. Empty optional: cancelled. A front end without it
  // keeps the figures.
  struct PaceChoice {
    int chunkBytes;
    int chunkDelayMs;
    bool operator==(const PaceChoice&) const = default;
  };
  virtual std::optional<PaceChoice> chooseWritePace(PaceChoice current) {
    (void)current;
    return std::nullopt;
  }

  // The core's events, questions and ticks, as the window shows them.
  void logLine(LogKind kind, const std::string& line) override {
    (void)kind;
    appendLog(line);
  }
  void logCleared() override { clearLog(); }
  void errorShown(const std::string& text) override { showError(text); }
  void alert() override { beep(); }
  void progressChanged(const TransferProgress& progress) override {
    setProgress(progress.barDone, progress.barTotal);
  }
  // A check that found differences is not left to a log line alone.
  void verifyEnded(const VerifyOutcome& outcome) override {
    if (outcome.end == VerifyOutcome::End::Differs) showError(VerifyDiffersText(outcome));
  }
  bool ask(Question question, const std::string& text) override {
    (void)question;
    return askYesNo(text);
  }
  void startTicking() override { setEnabled(Control::Timer1, true); }

  // What the work means for the controls, in the order the window has always
  // switched them (window_ops.cpp).
  void commandsAvailable(bool available) override { setCommandControlsEnabled(available); }
  void commandsAvailableWithPortCommand() override;
  void commandAvailable(Command command, bool available) override;
  void portCommandOffers(PortCommandOffer offer) override;
  void portShown(bool open, ConverterType converter) override;
  void statusShown(const std::string& text) override;
  void typedTextCleared() override { setText(Control::Edit_Data, ""); }

  void setCommandControlsEnabled(bool enabled) {
    for (Control control : kCommandControls) setEnabled(control, enabled);
  }
};

// The control that offers a command.
Control ControlOf(Command command);
// Button_Open's caption for what it does now: "Open", "Close", "STOP !".
const char* PortCommandCaption(PortCommandOffer offer);
// The 49 blanks that Label4 holds when it names no file.
inline constexpr const char* kLabel4Blank =
    "                                                 ";

}  // namespace telvano
