#include "cli/cli_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "cli/console_loop.h"
#include "cli/console_ui_executor.h"
#include "cli/console_window.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signals.h"
#include "cli/port_list_output.h"
#include "commands/port_opening.h"
#include "commands/settings_mapping.h"
#include "commands/sysex_file_commands.h"
#include "commands/transfer_session.h"
#include "files/settings_file.h"
#include "serial/converter.h"
#include "serial/port_probe.h"
#include "serial/tserial_event.h"
#include "sysex/hex_bytes.h"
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
// The last bytes of a write may still wait in the device's buffers when
// their SendDone comes (a USB converter's, a pseudo-terminal's), and the
// close throws away what the port has not sent: the line rests this long
// before the command line releases it. A user of the window never closes
// that fast.
constexpr int kRestBeforeCloseMs = 300;
// A request file is a message or a few, not a dump.
constexpr long kMaxRequestFileBytes = 4096;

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

void PlainSleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "read error";
    return std::nullopt;
  }
  return bytes;
}

bool WriteAll(int fd, const uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Doubtful(const uint8_t* data, std::size_t length) {
  const SysexSummary summary = SummarizeSysex(data, length);
  return summary.wrongCount > 0 || summary.cutShortCount > 0;
}

// The options as the window would have them: port and converter from its
// settings file unless the command line names them; the rest from the flags.
// The command line never writes that file.
bool MakeOptions(const CliRequest& request, TransferOptions& options) {
  if (!request.port || !request.converter) {
    SettingsFile file(UserConfigDirectory());
    if (const std::optional<Settings> stored = file.read()) {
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
  return !options.portName.empty();
}

// One run of a port command: the engine, the console window and the session
// that wires them, the way the window's constructor does.
class PortRun {
 public:
  PortRun(const CliRequest& request, TransferOptions options)
      : options_(std::move(options)),
        state_(std::make_unique<TransferState>()),
        loop_(executor_, signals_.fd()),
        window_(loop_, *state_, request.quiet, isatty(STDERR_FILENO) != 0),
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

// The request text of dump --request or --request-file, checked by the
// window's own rule for typed SysEx. Empty: none given; nullopt: refused.
// The port did not open: an interrupt during the opening is said as such,
// anything else is the port's failure.
int OpenFailedStatus(const PortRun& run) {
  RunFacts facts;
  facts.portFailed = !run.interrupted();
  facts.interrupted = run.interrupted();
  return ExitStatusFor(facts);
}

std::optional<std::string> RequestText(const CliRequest& request) {
  std::string text;
  if (request.requestHex) text = *request.requestHex;
  if (request.requestFile) {
    std::string why;
    const auto bytes = ReadWholeFile(*request.requestFile, why);
    if (!bytes) {
      Say(*request.requestFile + ": " + why);
      return std::nullopt;
    }
    if (bytes->empty() || static_cast<long>(bytes->size()) > kMaxRequestFileBytes) {
      Say(*request.requestFile + ": not a SysEx request (empty, or larger than " +
          std::to_string(kMaxRequestFileBytes) + " bytes)");
      return std::nullopt;
    }
    text = HexBytes(bytes->data(), static_cast<int>(bytes->size()));
  }
  if (text.empty()) return text;
  return SysExOnly(text, "request refused: ", "the request must be SysEx in hex: F0 ... F7");
}

int RunDump(const CliRequest& request, const TransferOptions& options,
            const std::string& requestText) {
  const bool toStdout = request.output == "-";
  struct stat st {};
  if (!toStdout && !request.force && lstat(request.output.c_str(), &st) == 0) {
    Say(request.output + " exists; --force replaces it");
    return kExitFileFailed;
  }

  RunFacts facts;
  PortRun run(request, options);
  TransferState& s = run.state();
  if (!run.open()) return OpenFailedStatus(run);
  if (!run.interrupted() && s.PortOpen) {
    telvano::Button2Click(run.ctx());
    if (!requestText.empty() && s.DumpArmed) {
      run.window().setText(Control::Edit_Data, requestText);
      telvano::Button_SendClick(run.ctx());
    }
    const auto start = Clock::now();
    const auto timeout = request.timeoutSeconds
                             ? std::optional<Clock::duration>(
                                   std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(*request.timeoutSeconds)))
                             : std::nullopt;
    run.serveWhile([&] {
      if (timeout && s.DataLength == 0 && !s.InBlock && Clock::now() - start >= *timeout) {
        facts.nothingArrived = true;
        return false;
      }
      return s.DumpArmed && !s.TransferDone;
    });
  }
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  if (facts.interrupted && s.DumpArmed && !s.TransferDone) {
    // The complete blocks are kept, as when the link is lost.
    EndTransfersOnLinkLoss(run.ctx());
  }
  if (facts.nothingArrived) {
    run.window().message("Nothing arrived within " + std::to_string(*request.timeoutSeconds) +
                         " s.");
  }
  // The buffer ran full: the window has said so and dropped the dump.
  if (run.window().logged(kBufferOverloaded)) facts.doubtful = true;

  if (s.DataLength > 0) {
    facts.doubtful = facts.doubtful ||
                     Doubtful(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength));
    if (toStdout) {
      if (!WriteAll(STDOUT_FILENO, s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength))) {
        run.window().message(std::string("Standard output could not be written: ") +
                             std::strerror(errno));
        facts.fileFailed = true;
      } else {
        run.window().message("Written to standard output (" + std::to_string(s.DataLength) +
                             " bytes).");
      }
    } else {
      run.window().setSaveFile(request.output);
      run.window().setAnswer([&](const std::string&) { return request.force; });
      telvano::Button1Click(run.ctx());
      // A save that worked empties the buffer.
      facts.fileFailed = s.DataLength > 0;
    }
  } else if (facts.interrupted || facts.linkLost) {
    run.window().message("No complete block arrived: nothing was written.");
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
      run.serveWhile([&] { return s.WriteRunning; });
      if (run.interrupted()) StopWrite(run, options);
      run.rest(kRestBeforeCloseMs);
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
  // close does.
  run.loop().setEveryTurn([&run] {
    if (run.interrupted() && run.state().ChordSounding) EndChordEarly(run.ctx());
  });
  if (!run.interrupted() && run.state().PortOpen) {
    run.window().setText(Control::Edit_Data, text);
    telvano::Button_SendClick(run.ctx());
    run.rest(kRestBeforeCloseMs);
  }
  run.loop().setEveryTurn(nullptr);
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

int RunCheck(const CliRequest& request) {
  RunFacts facts;
  for (const std::string& path : request.files) {
    std::string why;
    const auto bytes = ReadWholeFile(path, why);
    if (!bytes) {
      Say(path + ": " + why);
      facts.fileFailed = true;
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
  if (request.command == CliCommand::Dump) text = RequestText(request);
  if (request.command == CliCommand::Send) text = SendText(request);
  if ((request.command == CliCommand::Dump || request.command == CliCommand::Send) && !text) {
    return kExitUsage;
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
