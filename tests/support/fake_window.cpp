/*
 * Stands in for the window by turning each command into a line in effects and keeping the
 * resulting state in maps keyed by control. Reads answer from those maps, and dialogs and
 * questions answer from queues the test filled beforehand. Hooks run inside the calls that would
 * wait or serve events, after the effect is recorded, so whatever a hook causes appears later in
 * the sequence. Core events are stored first, and several then go on to the base class, whose
 * handling may come back through the overrides here.
 */
#include "support/fake_window.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/control_names.h"

namespace telvano {

namespace {

// ADD_FAILURE marks the test as failed without stopping it, so the caller still gets the stored
// value and the run goes on to show further forbidden reads.
void ReadOfAChoice(Control control) {
  ADD_FAILURE() << "the logic read " << ControlName(control)
                << " to learn a choice; it must read the options";
}

}  // namespace

// The starting state is written straight into the maps, so effects is empty when a test begins.
// Controls not set here read as an empty text, unticked or 0, because operator[] creates the
// missing entry.
FakeWindow::FakeWindow() {
  texts[Control::Button_Open] = "Open port";
  texts[Control::Label1] = "CTS  handshake      38400 Bd";
  texts[Control::Label9] = "Closed";
  indexes[Control::RadioGroup1] = 0;
  checked[Control::CheckBox1] = false;
  checked[Control::CheckBox2] = false;
  values[Control::SpinEdit_Pause] = 0;
}

void FakeWindow::appendLog(const std::string& line) {
  effects.push_back("log: " + line);
  log.push_back(line);
}

// Only the pane's content is dropped; effects keeps the earlier log lines, so a test can still see
// what was shown before the clear.
void FakeWindow::clearLog() {
  effects.push_back("clear");
  log.clear();
}

void FakeWindow::setText(Control control, const std::string& text) {
  effects.push_back(std::string("text ") + ControlName(control) + "=" + text);
  texts[control] = text;
}

std::string FakeWindow::text(Control control) {
  // Other texts may be read even when choices are off limits, since of the texts only ComboBox1's
  // is a user choice.
  if (choicesOffLimits && control == Control::ComboBox1) ReadOfAChoice(control);
  return texts[control];
}

void FakeWindow::setEnabled(Control control, bool on) {
  effects.push_back(std::string(on ? "enable " : "disable ") + ControlName(control));
  enabled[control] = on;
}

bool FakeWindow::isChecked(Control control) {
  if (choicesOffLimits) ReadOfAChoice(control);
  return checked[control];
}

void FakeWindow::setChecked(Control control, bool on) {
  effects.push_back(std::string("check ") + ControlName(control) + "=" + (on ? "1" : "0"));
  checked[control] = on;
}

int FakeWindow::itemIndex(Control control) {
  if (choicesOffLimits) ReadOfAChoice(control);
  return indexes[control];
}

void FakeWindow::setItemIndex(Control control, int index) {
  effects.push_back(std::string("index ") + ControlName(control) + "=" + std::to_string(index));
  indexes[control] = index;
}

int FakeWindow::value(Control control) {
  if (choicesOffLimits) ReadOfAChoice(control);
  return values[control];
}

void FakeWindow::setValue(Control control, int value) {
  effects.push_back(std::string("value ") + ControlName(control) + "=" + std::to_string(value));
  values[control] = value;
}

// The list is recorded as one joined effect, so items "a" and "b" for ComboBox2 give "choices
// ComboBox2=a,b". The selection moves to the first item, or to -1 when the list is empty, and this
// change is not recorded as an "index" effect.
void FakeWindow::setChoiceList(Control control, const std::vector<ChoiceItem>& items) {
  std::string joined;
  for (const ChoiceItem& item : items) joined += (joined.empty() ? "" : ",") + item.text;
  effects.push_back(std::string("choices ") + ControlName(control) + "=" + joined);
  choiceLists[control] = items;
  indexes[control] = items.empty() ? -1 : 0;
}

// Names and descriptions go into two parallel lists, so the same index in both belongs to one
// port. Only the names enter the effect. The text of ComboBox1 is emptied without a "text" effect,
// so a caller that wants a port shown must set the text after the list.
void FakeWindow::setPortList(const std::vector<PortChoice>& choices) {
  std::string joined;
  portList.clear();
  portDescriptions.clear();
  for (const auto& c : choices) {
    joined += (joined.empty() ? "" : ",") + c.name;
    portList.push_back(c.name);
    portDescriptions.push_back(c.description);
  }
  effects.push_back("ports " + joined);
  // As the real box: a new list leaves no text.
  texts[Control::ComboBox1] = "";
}

void FakeWindow::setPortLamp(bool lit) {
  effects.push_back(lit ? "lamp on" : "lamp off");
  lampLit = lit;
}

void FakeWindow::beep() { effects.push_back("beep"); }

void FakeWindow::showError(const std::string& text) {
  effects.push_back("error: " + text);
  // The hook runs before showError returns, as events can arrive while a message is open.
  if (onError) onError();
}

void FakeWindow::setProgress(long done, long total) {
  progress = {done, total};
  progressCalls.push_back(progress);
}

bool FakeWindow::askYesNo(const std::string& text) {
  effects.push_back("ask: " + text);
  // A question's own event loop runs the worker's reports meanwhile.
  if (onAsk) onAsk();
  // The queue is looked at only after the hook has run, so onAsk can still supply the answer to
  // the question being asked. Each question uses up one answer: with true and false queued, the
  // third question gets false from the empty queue.
  if (yesNoAnswers.empty()) return false;
  bool answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

// An empty queue and a queued nullopt both give a cancel, but only the second uses up an entry,
// which lets a test cancel one dialog and answer the next.
std::optional<std::string> FakeWindow::chooseOpenFile(const std::string& filter,
                                                      const std::string& fileName) {
  effects.push_back("open-dialog");
  dialogFilters.push_back(filter);
  dialogArguments.push_back(fileName);
  if (openAnswers.empty()) return std::nullopt;
  auto answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

std::optional<std::string> FakeWindow::chooseSaveFile(const std::string& filter,
                                                      const std::string& defaultExt) {
  effects.push_back("save-dialog");
  dialogFilters.push_back(filter);
  dialogArguments.push_back(defaultExt);
  if (saveAnswers.empty()) return std::nullopt;
  auto answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

bool FakeWindow::fileExists(const std::string& path) {
  // This asks the real file system, so tests need real files. With the error code overload, a path
  // that cannot be examined gives false instead of an exception.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::optional<WindowOps::PaceChoice> FakeWindow::chooseWritePace(PaceChoice current) {
  // The pace offered to the dialog becomes part of the effect, chunk bytes first and then the
  // delay: 128 and 20 are recorded as "pace-dialog 128 20".
  effects.push_back("pace-dialog " + std::to_string(current.chunkBytes) + " " +
                    std::to_string(current.chunkDelayMs));
  if (paceAnswers.empty()) return std::nullopt;
  const std::optional<PaceChoice> answer = paceAnswers.front();
  paceAnswers.pop_front();
  return answer;
}

void FakeWindow::processPendingWork() {
  effects.push_back("process");
  if (onProcessPendingWork) onProcessPendingWork();
}

// No real time passes here; a test that needs the clock to move does so in onPause.
void FakeWindow::pause(int milliseconds) {
  effects.push_back("pause " + std::to_string(milliseconds));
  if (onPause) onPause(milliseconds);
}

// One task at most is waiting: a new call replaces the previous task, and an empty task cancels it
// and sets the time to 0. The task is tested before the move, which leaves the parameter
// unspecified.
void FakeWindow::runAfter(int milliseconds, std::function<void()> task) {
  effects.push_back(task ? "run-after " + std::to_string(milliseconds) : "run-after cancel");
  waitingTaskMs = task ? milliseconds : 0;
  waitingTask = std::move(task);
}

bool FakeWindow::runWaitingTask() {
  if (!waitingTask) return false;
  // The task is taken out and the slot emptied before it runs, so the task may call runAfter to
  // queue its successor. Clearing the slot afterwards would wipe out that new task.
  std::function<void()> due = std::move(waitingTask);
  waitingTask = nullptr;
  due();
  return true;
}

// Uses find because operator[] cannot be used in a const method, and a missing entry must count as
// enabled.
bool FakeWindow::isEnabled(Control control) const {
  auto it = enabled.find(control);
  return it == enabled.end() || it->second;
}

// A test notes effects.size() before an action and passes it here: with 5 noted and 8 recorded
// now, the last three come back. A start at or past the end gives an empty list.
std::vector<std::string> FakeWindow::effectsSince(std::size_t start) const {
  if (start >= effects.size()) return {};
  return {effects.begin() + static_cast<long>(start), effects.end()};
}

std::vector<std::string> FakeWindow::effectsMatching(
    std::initializer_list<const char*> prefixes) const {
  std::vector<std::string> out;
  for (const auto& e : effects) {
    for (const char* p : prefixes) {
      if (e.rfind(p, 0) == 0) {
        out.push_back(e);
        // Stops at the first matching prefix, so an effect that fits both "text" and "text Label4"
        // is listed once.
        break;
      }
    }
  }
  return out;
}

std::vector<bool> FakeWindow::commandControlsEnabled() const {
  std::vector<bool> out;
  for (Control c : kCommandControls) out.push_back(isEnabled(c));
  return out;
}

void FakeWindow::logLine(LogKind kind, const std::string& line) {
  // Keeps the kind here, because appendLog receives only the text.
  logKinds.emplace_back(kind, line);
  WindowOps::logLine(kind, line);
}

void FakeWindow::progressChanged(const TransferProgress& progress) {
  progressEvents.push_back(progress);
  WindowOps::progressChanged(progress);
}

void FakeWindow::dumpEnded(const DumpOutcome& outcome) {
  // The bytes are copied at once, so a later change to the memory behind outcome.data does not
  // alter what the test compares.
  dumpEnds.push_back({outcome, std::vector<uint8_t>(outcome.data.begin(), outcome.data.end())});
}

void FakeWindow::writeEnded(const WriteOutcome& outcome) { writeEnds.push_back(outcome); }

void FakeWindow::verifyEnded(const VerifyOutcome& outcome) {
  verifyEnds.push_back({outcome, std::vector<uint8_t>(outcome.answer.begin(), outcome.answer.end())});
  WindowOps::verifyEnded(outcome);
}

bool FakeWindow::ask(Question question, const std::string& text) {
  questions.push_back(question);
  return WindowOps::ask(question, text);
}

}  // namespace telvano
