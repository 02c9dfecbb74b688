#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_loop.h"
#include "cli/progress_line.h"
#include "transfer/questions.h"
#include "transfer/transfer_events.h"
#include "transfer/ui_loop.h"

namespace telvano {

// The command line as the core's front end. The log's messages go to
// standard error (blanks around them trimmed), its running counts are left
// to the progress line, questions are answered by the command line's flags,
// and the UI thread is the console loop. Standard output carries data only:
// in monitor mode the hex lines of incoming bytes. The ends of a dump and a
// write are kept for the command to read.
class CliFrontEnd final : public TransferEvents, public Questions, public UiLoop {
 public:
  using Answer = std::function<bool(Question question, const std::string& text)>;

  CliFrontEnd(ConsoleLoop& loop, bool quiet, bool terminal, std::FILE* messages = stderr,
              std::FILE* data = stdout);

  // Every question is answered by this; none set: No.
  void setAnswer(Answer answer) { answer_ = std::move(answer); }
  // Monitor mode: the hex lines of incoming bytes go to standard output.
  void setMonitor(bool on) { monitor_ = on; }
  // Off: the hex lines of incoming bytes are not shown at all (a dump's
  // capture has its own display; bytes behind it would only flood).
  void setIncomingShown(bool on) { incomingShown_ = on; }

  // The size of the dump to come, when the instrument is known: the
  // progress shows how much of it has come. 0: unknown.
  void setExpectedDumpBytes(long bytes) { expectedDumpBytes_ = bytes; }

  // A message of the command line itself, among the core's lines.
  void message(const std::string& text);

  const std::optional<DumpOutcome>& dumpOutcome() const { return dump_; }
  const std::optional<WriteOutcome>& writeOutcome() const { return write_; }
  // The check after a write, with a copy of the synthesizer's answer.
  const std::optional<VerifyOutcome>& verifyOutcome() const { return verify_; }
  const std::vector<uint8_t>& verifyAnswer() const { return verifyAnswer_; }
  bool connectionWasLost() const { return connectionLost_; }
  // When the last progress of a dump or a write came (or the start).
  std::chrono::steady_clock::time_point lastProgress() const { return lastProgress_; }
  const TransferProgress& progress() const { return progress_; }

  // TransferEvents
  void logLine(LogKind kind, const std::string& line) override;
  void errorShown(const std::string& text) override;
  void progressChanged(const TransferProgress& progress) override;
  void dumpEnded(const DumpOutcome& outcome) override { dump_ = outcome; }
  void writeEnded(const WriteOutcome& outcome) override { write_ = outcome; }
  void verifyEnded(const VerifyOutcome& outcome) override {
    verifyAnswer_.assign(outcome.answer.begin(), outcome.answer.end());
    verify_ = outcome;
    verify_->answer = verifyAnswer_;
  }
  void connectionLost() override { connectionLost_ = true; }

  // Questions
  bool ask(Question question, const std::string& text) override {
    return answer_ ? answer_(question, text) : false;
  }

  // UiLoop
  void processPendingWork() override { loop_.serve(0); }
  void pause(int milliseconds) override;
  void runAfter(int milliseconds, std::function<void()> task) override {
    loop_.runAfter(milliseconds, std::move(task));
  }
  void startTicking() override { loop_.setTicking(true); }

 private:
  void write(std::FILE* to, const std::string& text);

  ConsoleLoop& loop_;
  bool quiet_;
  std::FILE* messages_;
  std::FILE* data_;
  ProgressMeter meter_;
  std::chrono::steady_clock::time_point progressStart_{};
  std::chrono::steady_clock::time_point lastProgress_ = std::chrono::steady_clock::now();
  bool progressRunning_ = false;
  TransferProgress progress_;
  Answer answer_;
  bool monitor_ = false;
  bool incomingShown_ = true;
  long expectedDumpBytes_ = 0;
  std::optional<DumpOutcome> dump_;
  std::optional<WriteOutcome> write_;
  std::optional<VerifyOutcome> verify_;
  std::vector<uint8_t> verifyAnswer_;
  bool connectionLost_ = false;
};

// The core's line without the blanks around it.
std::string TrimmedLine(const std::string& line);

}  // namespace telvano
