#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/window_ops.h"

namespace telvano {

// A window without a display. Every effect is recorded, in order, as one
// short text, so a test can assert the exact sequence:
//   "log: <line>"          appendLog        "clear"               clearLog
//   "text Label4=<text>"   setText          "enable Button1"      setEnabled
//   "disable Button1"                       "beep"
//   "error: <text>"        showError        "ask: <text>"         askYesNo
//   "open-dialog"          chooseOpenFile   "save-dialog"         chooseSaveFile
//   "check CheckBox1=1"    setChecked       "index RadioGroup1=1" setItemIndex
//   "value SpinEdit_Pause=60"               setValue
//   "ports a,b"            setPortList      "lamp on"/"lamp off"  setPortLamp
//   "choices ComboBox2=a,b"                 setChoiceList
//   "process"              processPendingWork
//   "pause 100"            pause
//   "run-after 60"         runAfter ("run-after cancel" for an empty task)
// Reads record nothing. The current state of every control is kept as well.
// The progress bar is kept apart (progressCalls), since it moves with every
// chunk and the effect sequences are about what the user reads and clicks.
class FakeWindow : public WindowOps {
 public:
  FakeWindow();

  void appendLog(const std::string& line) override;
  void clearLog() override;
  void setText(Control control, const std::string& text) override;
  std::string text(Control control) override;
  void setEnabled(Control control, bool enabled) override;
  bool isChecked(Control control) override;
  void setChecked(Control control, bool checked) override;
  int itemIndex(Control control) override;
  void setItemIndex(Control control, int index) override;
  int value(Control control) override;
  void setValue(Control control, int value) override;
  void setPortList(const std::vector<PortChoice>& choices) override;
  void setChoiceList(Control control, const std::vector<ChoiceItem>& items) override;
  void setPortLamp(bool lit) override;
  void setProgress(long done, long total) override;
  void beep() override;
  void showError(const std::string& text) override;
  bool askYesNo(const std::string& text) override;
  std::optional<std::string> chooseOpenFile(const std::string& filter,
                                            const std::string& fileName) override;
  std::optional<std::string> chooseSaveFile(const std::string& filter,
                                            const std::string& defaultExt) override;
  bool fileExists(const std::string& path) override;
  std::optional<PaceChoice> chooseWritePace(PaceChoice current) override;
  void processPendingWork() override;
  void pause(int milliseconds) override;
  void runAfter(int milliseconds, std::function<void()> task) override;

  // The core's events are kept as they come, besides the window's effects
  // they lead to (a log line, the bar).
  void logLine(LogKind kind, const std::string& line) override;
  void progressChanged(const TransferProgress& progress) override;
  void dumpEnded(const DumpOutcome& outcome) override;
  void writeEnded(const WriteOutcome& outcome) override;
  void verifyEnded(const VerifyOutcome& outcome) override;
  void connectionLost() override { ++connectionLosses; }
  bool ask(Question question, const std::string& text) override;

  // --- test side ---
  std::vector<std::pair<LogKind, std::string>> logKinds;  // every log line, with its kind
  std::vector<TransferProgress> progressEvents;
  struct DumpEnd {
    DumpOutcome outcome;
    std::vector<uint8_t> data;  // a copy of outcome.data when it came
  };
  std::vector<DumpEnd> dumpEnds;
  std::vector<WriteOutcome> writeEnds;
  struct VerifyEnd {
    VerifyOutcome outcome;
    std::vector<uint8_t> answer;  // a copy of outcome.answer when it came
  };
  std::vector<VerifyEnd> verifyEnds;
  int connectionLosses = 0;
  std::vector<Question> questions;  // every question's kind, in order
  std::vector<std::string> effects;  // everything, in order
  std::vector<std::string> log;      // what the log pane holds now
  std::map<Control, std::string> texts;
  std::map<Control, bool> enabled;   // absent: enabled
  std::map<Control, bool> checked;
  std::map<Control, int> indexes;
  std::map<Control, int> values;
  std::map<Control, std::vector<ChoiceItem>> choiceLists;
  std::vector<std::string> portList;  // the names
  std::vector<std::string> portDescriptions;
  bool lampLit = false;
  struct Progress {
    long done, total;
    bool operator==(const Progress&) const = default;
  };
  std::vector<Progress> progressCalls;  // every setProgress, in order
  Progress progress{0, 0};              // what the bar shows now

  // Scripted answers; an empty queue means "cancel" for dialogs, "No" for
  // questions. The filters and names passed to the dialogs are kept.
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<PaceChoice>> paceAnswers;
  std::vector<std::string> dialogFilters;
  std::vector<std::string> dialogArguments;  // fileName / defaultExt given

  // Set, any read of a choice control's state (CheckBox1, CheckBox2,
  // RadioGroup1, SpinEdit_Pause, the text of ComboBox1) fails the test: the logic takes the
  // user's choices from TransferOptions, never from the window. Only the
  // controls' own click handlers may read them.
  bool choicesOffLimits = false;

  // Run from processPendingWork() and showError(), so a test can let "the
  // worker's" reports arrive while a command serves pending work.
  std::function<void()> onProcessPendingWork;
  std::function<void()> onError;
  // Run while a question is open, before it is answered.
  std::function<void()> onAsk;
  // Called for each pause; tests advance their clock here.
  std::function<void(int)> onPause;
  // The task runAfter keeps waiting (empty: none); a test runs it when its
  // time has come with runWaitingTask().
  std::function<void()> waitingTask;
  int waitingTaskMs = 0;
  // Runs the waiting task, if any; returns whether there was one.
  bool runWaitingTask();

  bool isEnabled(Control control) const;
  // The effects recorded since the given index (for asserting a tail).
  std::vector<std::string> effectsSince(std::size_t start) const;
  // Only the effects that start with one of the prefixes, in order.
  std::vector<std::string> effectsMatching(std::initializer_list<const char*> prefixes) const;
  // The seven command controls' enabled states, in their fixed order.
  std::vector<bool> commandControlsEnabled() const;
};

}  // namespace telvano
