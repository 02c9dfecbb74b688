#include "cli/cli_runner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <thread>

#include "cli/console_loop.h"
#include "cli/console_ui_executor.h"
#include "cli/console_window.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signals.h"
#include "cli/port_list_output.h"
#include "cli/standard_streams.h"
#include "commands/file_failure_text.h"
#include "commands/port_opening.h"
#include "commands/settings_mapping.h"
#include "commands/sysex_file_commands.h"
#include "commands/transfer_session.h"
#include "files/output_path.h"
#include "files/settings_file.h"
#include "files/sysex_file_reader.h"
#include "serial/converter.h"
#include "serial/port_probe.h"
#include "serial/tserial_event.h"
#include "sysex/hex_bytes.h"
#include "sysex/sysex_bytes.h"
#include "sysex/sysex_summary.h"
#include "sysex/typed_messages.h"
#include "transfer/dump_capture.h"
#include "transfer/link_loss.h"
#include "transfer/memory_write.h"
#include "transfer/test_transmission.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTurnMs = 100;
constexpr int kShortTurnMs = 5;
// Long enough for the engine's worker to end after close_port (500 ms) and
// hand over its Closed report.
constexpr int kCloseWaitMs = 3000;
// Bytes that have left the computer (their SendDone came) may still wait in
// the device's buffers (a USB converter's; on a pseudo-terminal, the other
// end's), and the close throws away what the port holds: the line rests
// this long after the last SendDone before the command line releases it.
constexpr int kRestBeforeCloseMs = 300;
// After an interrupt during a capture, the line is still read until it has
// been quiet this long: longer than the engine's read gap (80 ms, after which
// it hands over a read in progress) plus a hand-over turn, so that a block
// that had arrived whole is kept whole.
constexpr auto kQuietAfterInterrupt = std::chrono::milliseconds(150);
// ...but for no longer than this, however busy the line.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);
// A request file is a message or a few, not a dump.
constexpr std::size_t kMaxRequestFileBytes = 4096;

void Say(const std::string& text) { std::fprintf(stderr, "telvano-cli: %s\n", text.c_str()); }

// The text, when it reads as SysEx typed in hex (the window's Send test
// rule, `??` checksums included); otherwise says why not and gives nothing.
std::optional<std::string> SysExOnly(const std::string& text, const std::string& refusedLead,
                                     const std::string& notSysEx) {
  const TypedMessages typed = ReadTypedMessages(text);
  if (typed.kind == TypedMessages::Kind::Refused) {
    Say(refusedLead + typed.reason);
    return std::nullopt;
  }
  if (typed.kind != TypedMessages::Kind::SysEx) {
    Say(notSysEx);
    return std::nullopt;
  }
  return text;
}

double SendTimeoutSeconds(const CliRequest& request) {
  return request.timeoutSeconds.value_or(kDefaultSendTimeoutSeconds);
}

Clock::duration SendTimeout(const CliRequest& request) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(SendTimeoutSeconds(request)));
}

void PlainSleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A file read by the window's own reader, with its refusals (a folder, a
// device, a pipe, an empty file) and no byte past `limit`. nullopt after
// saying why; `tooBig` when only the limit stood in the way.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, std::size_t limit,
                                                  bool& tooBig) {
  tooBig = false;
  SysExFileReader file;
  FileResult result = file.open(path);
  if (result.ok()) result = file.measure(limit + 1);
  if (!result.ok()) {
    Say(TrimmedLine(FileFailureLine(result)));
    return std::nullopt;
  }
  if (file.length() > limit) {
    tooBig = true;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(file.length());
  std::size_t got = 0;
  result = file.readInto(bytes.data(), got);
  if (!result.ok()) {
    Say(TrimmedLine(FileFailureLine(result)));
    return std::nullopt;
  }
  bytes.resize(got);
  return bytes;
}

bool Doubtful(const uint8_t* data, std::size_t length) {
  const SysexSummary summary = SummarizeSysex(data, length);
  return summary.wrongCount > 0 || summary.cutShortCount > 0;
}

// The options as the window would have them: port and converter from its
// settings file unless the command line names them; the rest from the flags.
// The command line never writes that file.
bool MakeOptions(const CliRequest& request, TransferOptions& options) {
  bool converterKnown = request.converter.has_value();
  if (!request.port || !request.converter) {
    SettingsFile file(UserConfigDirectory());
    if (const std::optional<Settings> stored = file.read()) {
      converterKnown = true;
      TransferOptions fromFile;
      ApplySettings(*stored, fromFile);
      if (!request.port) options.portName = fromFile.portName;
      if (!request.converter) {
        options.virtualCom = fromFile.virtualCom;
        options.rtsHandshake = fromFile.rtsHandshake;
      }
    }
  }
  if (request.port) options.portName = *request.port;
  if (request.converter) {
    options.virtualCom = *request.converter == ConverterType::VirtualCom;
    if (!options.virtualCom) options.rtsHandshake = *request.converter == ConverterType::RtsHandshake;
  }
  options.multiBlocks = request.multiBlocks;
  options.pauseAfterBlockMs = request.pauseMs;
  if (options.portName.empty()) return false;
  // A converter nobody chose is said, not assumed in silence: the wrong one
  // looks like a dead link.
  if (!converterKnown) {
    Say("converter: cts at 38400 Bd (no -c, and no settings of the window); -c usb or -c rts "
        "names another");
  }
  return true;
}

// One run of a port command: the engine, the console window and the session
// that wires them, the way the window's constructor does.
class PortRun {
 public:
  PortRun(const CliRequest& request, TransferOptions options)
      : options_(std::move(options)),
        state_(std::make_unique<TransferState>()),
        loop_(executor_, signals_.fd()),
        window_(loop_, *state_, request.quiet, StandardErrorIsTerminal()),
        session_(*state_, options_, engine_, executor_, window_, PlainSleep),
        ctx_(session_.context()) {
    loop_.setTick([this] {
      telvano::Timer1Timer(ctx_);
      // As the window does: ticking on would change nothing.
      if (!CountdownRunning(*state_)) loop_.setTicking(false);
    });
    loop_.setAfterTasks([this] {
      if (CountdownRunning(*state_) && !loop_.ticking()) loop_.setTicking(true);
    });
    session_.install();
  }

  ~PortRun() {
    release();
    executor_.close();
    session_.shut();
  }

  TransferState& state() { return *state_; }
  ConsoleWindow& window() { return window_; }
  ConsoleLoop& loop() { return loop_; }
  TransferContext& ctx() { return ctx_; }
  bool interrupted() const { return signals_.interrupted(); }
  std::intptr_t interruptFd() const { return signals_.fd(); }
  bool linkLost() const { return opened_ && !state_->PortOpen && !closedByUs_; }

  // "Open port", then the settling time after it, in which the window too
  // drops what arrives. False when the port did not open.
  bool open() {
    telvano::Button_OpenClick(ctx_);
    if (!state_->PortOpen) return false;
    opened_ = true;
    serveWhile([this] { return state_->Settling; });
    return true;
  }

  // Serves the loop while `going` holds and neither an interrupt nor a lost
  // link ends the wait; `limit` (when given) ends it too.
  void serveWhile(const std::function<bool()>& going,
                  std::optional<Clock::duration> limit = std::nullopt) {
    const auto end = limit ? Clock::now() + *limit : Clock::time_point::max();
    while (going() && !interrupted() && state_->PortOpen && Clock::now() < end) {
      loop_.serve(kTurnMs);
    }
    if (interrupted() && !interruptSaid_) {
      interruptSaid_ = true;
      window_.message("Interrupted.");
    }
  }

  // After an interrupt during a capture: what the line has delivered is
  // taken before the capture is cut, as when the link is lost. The engine
  // hands over a read in progress only after the line's read gap, so the
  // loop is served until the bytes stop coming for longer than that (at
  // most kDrainLimit), or the capture ends by itself.
  void drainCapture() {
    const auto start = Clock::now();
    auto lastChange = start;
    int32_t had = state_->DataLength;
    while (state_->PortOpen && state_->DumpArmed && !state_->TransferDone &&
           Clock::now() - lastChange < kQuietAfterInterrupt && Clock::now() - start < kDrainLimit) {
      serveShortTurn();
      if (state_->DataLength != had) {
        had = state_->DataLength;
        lastChange = Clock::now();
      }
    }
  }

  // Serves the loop until the last block offered has left the computer (its
  // SendDone), also after an interrupt: a Note Off must still leave. False
  // when it has not within `limit` while the port stayed open.
  bool waitUntilSent(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (state_->BlockInFlight && state_->PortOpen && Clock::now() < end) serveShortTurn();
    return !state_->BlockInFlight || !state_->PortOpen;
  }

  // Serves the loop for a while, also after an interrupt (the chunk that
  // was on the line must still leave); a lost link ends it.
  void rest(int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (state_->PortOpen && Clock::now() < end) serveShortTurn();
  }

  // A turn of a few milliseconds. Once an interrupt has come the loop's
  // poll() returns at once, so the turn sleeps instead of spinning.
  void serveShortTurn() {
    loop_.serve(interrupted() ? 0 : kShortTurnMs);
    if (interrupted()) std::this_thread::sleep_for(std::chrono::milliseconds(kShortTurnMs));
  }

  // "Close", whatever ran: a sounding chord's Note Off goes first, and the
  // line is in its receive settings again before the port goes.
  void release() {
    if (!state_->PortOpen) {
      if (opened_) WaitForLinkClosed(window_, *state_, kCloseWaitMs);
      return;
    }
    // What was worth keeping has been kept; the close must not ask.
    state_->DumpUnsaved = false;
    closedByUs_ = true;
    telvano::Button_OpenClick(ctx_);
    WaitForLinkClosed(window_, *state_, kCloseWaitMs);
  }

 private:
  TransferOptions options_;
  std::unique_ptr<TransferState> state_;
  // The engine outlives the session, as it outlives the window.
  Tserial_event engine_;
  InterruptSignals signals_;
  ConsoleUiExecutor executor_;
  ConsoleLoop loop_;
  ConsoleWindow window_;
  TransferSession session_;
  TransferContext& ctx_;
  bool opened_ = false;
  bool closedByUs_ = false;
  bool interruptSaid_ = false;
};

// The port did not open: an interrupt during the opening is said as such,
// anything else is the port's failure.
int OpenFailedStatus(const PortRun& run) {
  RunFacts facts;
  facts.portFailed = !run.interrupted();
  facts.interrupted = run.interrupted();
  return ExitStatusFor(facts);
}

// The request text of dump --request or --request-file, checked by the
// window's own rule for typed SysEx. A request file holds the raw bytes of a
// message (F0 ... F7) or the same typed in hex. Empty: none given; nullopt:
// refused (`status` says how).
std::optional<std::string> RequestText(const CliRequest& request, int& status) {
  status = kExitUsage;
  std::string text;
  if (request.requestHex) text = *request.requestHex;
  if (request.requestFile) {
    bool tooBig = false;
    const auto bytes = ReadSmallFile(*request.requestFile, kMaxRequestFileBytes, tooBig);
    if (!bytes) {
      if (tooBig) {
        Say(*request.requestFile + ": not a SysEx request (larger than " +
            std::to_string(kMaxRequestFileBytes) + " bytes)");
      }
      status = kExitFileFailed;
      return std::nullopt;
    }
    if (bytes->empty()) {
      // It shrank to nothing between its measure and its read.
      Say(*request.requestFile + ": the file is empty");
      status = kExitFileFailed;
      return std::nullopt;
    }
    if (bytes->front() == kSysExStart) {
      text = HexBytes(bytes->data(), static_cast<int>(bytes->size()));
    } else {
      text.assign(bytes->begin(), bytes->end());
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text.find_first_of("\r\n") != std::string::npos) {
        Say(*request.requestFile + ": a request typed in hex stands on one line");
        return std::nullopt;
      }
    }
  }
  if (text.empty()) return text;
  return SysExOnly(text, "request refused: ",
                   "the request must be SysEx: F0 ... F7 as raw bytes, or typed in hex");
}

// Keeps a dump that could not be saved where asked, and says where it went.
void KeepUnsavedDump(PortRun& run, const std::string& path) {
  const TransferState& s = run.state();
  std::string savedAt;
  const FileResult kept = SavePartialDump(
      path, std::span<const uint8_t>(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength)),
      savedAt);
  if (kept.ok()) {
    run.window().message("The dump (" + std::to_string(s.DataLength) + " bytes) is kept in " +
                         savedAt + ".");
  } else {
    run.window().message("The dump could not be kept anywhere either: " +
                         TrimmedLine(FileFailureLine(kept)));
  }
}

// The dump in the buffer to standard output, or to the file of -o; a save
// that fails keeps the bytes in a file beside it. True when it was written
// where asked.
bool DeliverDump(PortRun& run, const CliRequest& request) {
  TransferState& s = run.state();
  const std::size_t length = static_cast<std::size_t>(s.DataLength);
  if (request.output == "-") {
    // After an interrupt the complete blocks still go out, to a reader that
    // takes them.
    const std::intptr_t interruptFd = run.interrupted() ? -1 : run.interruptFd();
    switch (WriteToStandardOutput(s.DataBuffer.data(), length, interruptFd)) {
      case OutputWrite::Written:
        run.window().message("Written to standard output (" + std::to_string(length) +
                             " bytes).");
        return true;
      case OutputWrite::Failed:
        run.window().message(std::string("Standard output could not be written: ") +
                             std::strerror(errno));
        break;
      case OutputWrite::Interrupted:
        run.window().message("Interrupted while standard output was not read.");
        break;
    }
    KeepUnsavedDump(run, "telvano-dump.syx");
    return false;
  }
  run.window().setSaveFile(request.output);
  run.window().setAnswer([&](const std::string&) {
    if (!request.force) {
      run.window().message(request.output +
                           " appeared during the capture; --force would replace it.");
    }
    return request.force;
  });
  telvano::Button1Click(run.ctx());
  // A save that worked empties the buffer.
  if (s.DataLength == 0) return true;
  KeepUnsavedDump(run, request.output);
  return false;
}

int RunDump(const CliRequest& request, const TransferOptions& options,
            const std::string& requestText) {
  const bool toStdout = request.output == "-";
  if (!toStdout) {
    const FileResult place = CheckOutputPath(request.output, request.force);
    if (!place.ok()) {
      const std::string shown = request.output.empty() ? "''" : request.output;
      if (place.cause == FileCause::Exists) {
        Say(shown + " exists; --force replaces it");
      } else {
        Say(shown + ": no dump can be saved there: " + FileFailureReason(place));
      }
      return kExitFileFailed;
    }
  }

  RunFacts facts;
  PortRun run(request, options);
  TransferState& s = run.state();
  // Bytes that arrive after the capture (behind an overload, say) are no
  // one's business here.
  run.window().setIncomingShown(false);
  if (!run.open()) return OpenFailedStatus(run);
  std::optional<Clock::duration> timeout;
  if (request.timeoutSeconds) {
    timeout = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(*request.timeoutSeconds));
  }
  if (!run.interrupted() && s.PortOpen) {
    telvano::Button2Click(run.ctx());
    if (!requestText.empty() && s.DumpArmed) {
      run.window().setText(Control::Edit_Data, requestText);
      if (!telvano::Button_SendClick(run.ctx()) && s.PortOpen && !run.interrupted()) {
        // No dump answers a request that never went out.
        run.window().message("The request was not sent: no dump is awaited.");
        facts.notSent = true;
      }
    }
    // --timeout bounds silence anywhere in the dump: before its first byte
    // and inside a block, whose F7 may never come. Between the blocks of a
    // multi-block dump silence is its end, which the window's own 2 s say.
    auto lastChange = Clock::now();
    int32_t had = s.DataLength;
    bool inBlock = s.InBlock;
    run.serveWhile([&] {
      if (facts.notSent) return false;
      if (s.DataLength != had || s.InBlock != inBlock) {
        had = s.DataLength;
        inBlock = s.InBlock;
        lastChange = Clock::now();
      }
      const bool waiting = s.DataLength == 0 || s.InBlock;
      if (timeout && waiting && Clock::now() - lastChange >= *timeout) {
        facts.timedOut = true;
        return false;
      }
      return s.DumpArmed && !s.TransferDone;
    });
  }
  facts.interrupted = run.interrupted();
  if (facts.interrupted) run.drainCapture();
  facts.linkLost = run.linkLost();
  const bool began = s.DataLength > 0 || s.InBlock;
  if ((facts.interrupted || facts.timedOut) && s.DumpArmed && !s.TransferDone) {
    // The complete blocks are kept, as when the link is lost.
    EndTransfersOnLinkLoss(run.ctx());
  }
  if (facts.timedOut) {
    const std::string lead = began ? "Nothing more arrived within " : "Nothing arrived within ";
    run.window().message(lead + DurationText(*request.timeoutSeconds) + ".");
  }
  // The buffer ran full: the window has said so and dropped the dump.
  if (run.window().logged(kBufferOverloaded)) {
    facts.overloaded = true;
    run.window().message("The dump ran past 1.44 MB: nothing was written.");
  }

  if (s.DataLength > 0) {
    facts.doubtful = Doubtful(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength));
    facts.fileFailed = !DeliverDump(run, request);
    facts.interrupted = run.interrupted();
  } else if (facts.interrupted || facts.linkLost || facts.timedOut) {
    if (!facts.overloaded) run.window().message("No complete block arrived: nothing was written.");
  }
  return ExitStatusFor(facts);
}

// Stops a running write after the chunk on the line: no further chunk is
// offered, the line goes back to its receive settings, and the log says how
// far it got.
void StopWrite(PortRun& run, const TransferOptions& options) {
  TransferState& s = run.state();
  if (!s.WriteRunning) return;
  s.WriteRunning = false;
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (s.BlockInFlight && s.PortOpen && Clock::now() < end) run.serveShortTurn();
  if (!s.PortOpen) return;
  LeaveWriteLine(run.ctx().link, options.converter(), PlainSleep);
  const int32_t unsent = s.WriteTotal > s.DataCursor ? s.WriteTotal - s.DataCursor : 0;
  run.window().appendLog(WriteIncompleteLine(s.DataCursor, unsent));
  run.window().setProgress(0, 0);
}

int RunWrite(const CliRequest& request, const TransferOptions& options) {
  const std::string& path = request.files.front();
  RunFacts facts;
  PortRun run(request, options);
  TransferState& s = run.state();
  if (!run.open()) return OpenFailedStatus(run);
  bool refused = false;
  if (!run.interrupted() && s.PortOpen) {
    run.window().setOpenFile(path);
    telvano::Bt_LoadClick(run.ctx());
    if (!s.SendMode || s.DataLength == 0) {
      facts.fileFailed = true;
    } else {
      // The window asks before it writes doubtful data; here --yes answers.
      run.window().setAnswer([&](const std::string& question) {
        if (!request.yes) {
          refused = true;
          run.window().message(question);
        }
        return request.yes;
      });
      telvano::Bt_StoreClick(run.ctx());
      // A write that makes no progress (a peer that does not read, a
      // converter that holds the line) ends after --timeout; the pause after
      // a block is no lack of progress.
      const auto stallLimit = SendTimeout(request) + std::chrono::milliseconds(request.pauseMs);
      auto lastProgress = Clock::now();
      int32_t cursor = s.DataCursor;
      run.serveWhile([&] {
        if (s.DataCursor != cursor) {
          cursor = s.DataCursor;
          lastProgress = Clock::now();
        }
        if (Clock::now() - lastProgress >= stallLimit) {
          facts.notSent = true;
          return false;
        }
        return s.WriteRunning;
      });
      if (facts.notSent) {
        run.window().message("No byte left the computer for " +
                             DurationText(SendTimeoutSeconds(request)) + ": the write gives up.");
      }
      if (run.interrupted() || facts.notSent) StopWrite(run, options);
      // The last block's SendDone, which ends the write, has come.
      if (!facts.notSent) run.rest(kRestBeforeCloseMs);
    }
  }
  if (refused) {
    run.window().message("Nothing written: the data looks doubtful (--yes writes it anyway).");
    facts.doubtful = true;
  }
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  if (!facts.fileFailed && !refused && !facts.interrupted && !facts.linkLost &&
      !run.window().logged(kWriteCompleted)) {
    facts.linkLost = !s.PortOpen;
  }
  return ExitStatusFor(facts);
}

// The text of send's arguments, checked by the window's rule for typed
// SysEx; empty for the chord, nullopt when refused.
std::optional<std::string> SendText(const CliRequest& request) {
  std::string text;
  if (request.chord) return text;
  for (const std::string& part : request.hex) text += (text.empty() ? "" : " ") + part;
  return SysExOnly(text, "not sent: ",
                   "not sent: give SysEx in hex (F0 ... F7), or --chord for the test chord");
}

int RunSend(const CliRequest& request, const TransferOptions& options, const std::string& text) {
  RunFacts facts;
  PortRun run(request, options);
  if (!run.open()) return OpenFailedStatus(run);
  // An interrupt while the chord sounds ends it with its Note Off, as a
  // close does; a Note Off that did not go out leaves the notes sounding.
  bool noteOffLost = false;
  run.loop().setEveryTurn([&run, &noteOffLost] {
    if (run.interrupted() && run.state().ChordSounding && !EndChordEarly(run.ctx())) {
      noteOffLost = true;
    }
  });
  if (!run.interrupted() && run.state().PortOpen) {
    run.window().setText(Control::Edit_Data, text);
    const bool taken = telvano::Button_SendClick(run.ctx());
    // Only what has left the computer counts as sent: the close would throw
    // away what the port still holds.
    if (taken && !run.waitUntilSent(SendTimeout(request))) {
      run.window().message("The bytes did not leave the computer within " +
                           DurationText(SendTimeoutSeconds(request)) +
                           " (the line is held, or the other end does not read).");
      facts.notSent = true;
    } else if (!taken && run.state().PortOpen && !run.interrupted()) {
      run.window().message("Not sent.");
      facts.notSent = true;
    }
    if (!facts.notSent) run.rest(kRestBeforeCloseMs);
  }
  run.loop().setEveryTurn(nullptr);
  if (noteOffLost) {
    run.window().message("The chord's Note Off did not go out: the notes may still sound.");
    facts.notSent = true;
  }
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  return ExitStatusFor(facts);
}

int RunMonitor(const CliRequest& request, const TransferOptions& options) {
  RunFacts facts;
  PortRun run(request, options);
  run.window().setMonitor(true);
  if (!run.open()) return OpenFailedStatus(run);
  run.serveWhile([] { return true; });
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  return ExitStatusFor(facts);
}

// Each file on its own, by the window's reader and its limit: one that
// cannot be read is named and the rest are still checked.
int RunCheck(const CliRequest& request) {
  RunFacts facts;
  std::vector<std::string> failed;
  for (const std::string& path : request.files) {
    bool tooBig = false;
    const auto bytes = ReadSmallFile(path, static_cast<std::size_t>(MaxDumpLength), tooBig);
    if (!bytes) {
      if (tooBig) Say(path + ": File too big !  (max 1.44 MB)");
      failed.push_back(path);
      continue;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes->size());
    const SysexSummary summary = SummarizeSysex(bytes->data(), bytes->size());
    for (const std::string& line : SummaryLines(summary)) {
      std::printf("  %s\n", TrimmedLine(line).c_str());
    }
    if (summary.wrongCount > 0 || summary.cutShortCount > 0) facts.doubtful = true;
  }
  std::fflush(stdout);
  if (!failed.empty()) {
    std::string names;
    for (const std::string& path : failed) names += (names.empty() ? "" : ", ") + path;
    Say("not checked: " + names);
    facts.fileFailed = true;
  }
  return ExitStatusFor(facts);
}

}  // namespace

int RunCliRequest(const CliRequest& request) {
  switch (request.command) {
    case CliCommand::Ports: {
      const auto ports = ListPortChoices();
      const std::string text = request.json ? PortListJson(ports) : PortListText(ports);
      std::fputs(text.c_str(), stdout);
      return kExitDone;
    }
    case CliCommand::Check: return RunCheck(request);
    default: break;
  }
  // What is wrong with the arguments is said before the port is looked for.
  std::optional<std::string> text;
  int refusedStatus = kExitUsage;
  if (request.command == CliCommand::Dump) text = RequestText(request, refusedStatus);
  if (request.command == CliCommand::Send) text = SendText(request);
  if ((request.command == CliCommand::Dump || request.command == CliCommand::Send) && !text) {
    return refusedStatus;
  }
  TransferOptions options;
  if (!MakeOptions(request, options)) {
    Say("no port: give one with -p (the window's settings name none)");
    return kExitUsage;
  }
  switch (request.command) {
    case CliCommand::Dump: return RunDump(request, options, *text);
    case CliCommand::Write: return RunWrite(request, options);
    case CliCommand::Send: return RunSend(request, options, *text);
    case CliCommand::Monitor: return RunMonitor(request, options);
    default: return kExitUsage;
  }
}

int RunCli(const std::vector<std::string>& arguments) {
  const CliParse parse = ParseCliArguments(arguments);
  std::fputs(parse.out.c_str(), stdout);
  std::fputs(parse.err.c_str(), stderr);
  if (!parse.request) return parse.exitStatus;
  try {
    return RunCliRequest(*parse.request);
  } catch (const std::exception& e) {
    Say(e.what());
    return kExitFileFailed;
  }
}

}  // namespace telvano
