#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_loop.h"
#include "cli/progress_line.h"
#include "transfer/transfer_state.h"
#include "transfer/window_ops.h"

namespace telvano {

// The window operations on a terminal. The log becomes messages on standard
// error (the window's own lines, blanks around them trimmed), the progress
// bar a progress line, the questions are answered by the command line's
// flags, the file dialogs return the files it names, and serving pending
// work is a turn of the console loop. Standard output carries data only: in
// monitor mode the hex lines of incoming bytes.
class ConsoleWindow final : public WindowOps {
 public:
  using Answer = std::function<bool(const std::string& question)>;

  ConsoleWindow(ConsoleLoop& loop, const TransferState& state, bool quiet, bool terminal,
                std::FILE* messages = stderr, std::FILE* data = stdout);

  // Every question is answered by this; none set: No.
  void setAnswer(Answer answer) { answer_ = std::move(answer); }
  void setOpenFile(std::string path) { openFile_ = std::move(path); }
  void setSaveFile(std::string path) { saveFile_ = std::move(path); }
  // Monitor mode: the hex lines of incoming bytes go to standard output.
  void setMonitor(bool on) { monitor_ = on; }
  // Off: the hex lines of incoming bytes are not shown at all (a dump's
  // capture has its own display; bytes behind it would only flood).
  void setIncomingShown(bool on) { incomingShown_ = on; }

  // A message of the command line itself, among the window's lines.
  void message(const std::string& text);
  // Whether a log line with exactly this text (blanks included) has come.
  bool logged(const std::string& line) const;

  void appendLog(const std::string& line) override;
  void clearLog() override {}
  void setText(Control control, const std::string& text) override { texts_[control] = text; }
  std::string text(Control control) override;
  void setEnabled(Control control, bool enabled) override;
  bool isChecked(Control control) override { return checked_[control]; }
  void setChecked(Control control, bool checked) override { checked_[control] = checked; }
  int itemIndex(Control) override { return itemIndex_; }
  void setItemIndex(Control, int index) override { itemIndex_ = index; }
  void setPortList(const std::vector<PortChoice>&) override {}
  void setPortLamp(bool) override {}
  void setProgress(long done, long total) override;
  void beep() override {}
  void showError(const std::string& text) override;
  bool askYesNo(const std::string& text) override;
  std::optional<std::string> chooseOpenFile(const std::string&, const std::string&) override {
    return openFile_;
  }
  std::optional<std::string> chooseSaveFile(const std::string&, const std::string&) override {
    return saveFile_;
  }
  bool fileExists(const std::string& path) override;
  void processPendingWork() override { loop_.serve(0); }
  void pause(int milliseconds) override;
  void runAfter(int milliseconds, std::function<void()> task) override {
    loop_.runAfter(milliseconds, std::move(task));
  }

 private:
  void write(std::FILE* to, const std::string& text);
  int blocksUpTo(long done);

  ConsoleLoop& loop_;
  const TransferState& state_;
  bool quiet_;
  std::FILE* messages_;
  std::FILE* data_;
  ProgressMeter meter_;
  std::chrono::steady_clock::time_point progressStart_{};
  bool progressRunning_ = false;
  long countedUpTo_ = 0;
  int countedBlocks_ = 0;
  Answer answer_;
  std::optional<std::string> openFile_;
  std::optional<std::string> saveFile_;
  bool monitor_ = false;
  bool incomingShown_ = true;
  std::map<Control, std::string> texts_;
  std::map<Control, bool> checked_;
  int itemIndex_ = 0;
  std::vector<std::string> lines_;
};

// The window's line without the blanks around it.
std::string TrimmedLine(const std::string& line);
// The window counts a dump's bytes (" > 1200 ") and a write's bytes still to
// send (" < 640 ") in its log; the progress line shows them instead.
bool IsCountLine(const std::string& line);

}  // namespace telvano
