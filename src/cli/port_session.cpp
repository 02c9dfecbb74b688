#include "cli/port_session.h"

#include <cstdio>
#include <thread>

#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "commands/port_opening.h"
#include "commands/settings_mapping.h"
#include "files/settings_file.h"
#include "transfer/plain_sleep.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

constexpr int kTurnMs = 100;
constexpr int kShortTurnMs = 5;
// Long enough for the engine's worker to end after close_port (500 ms) and
// hand over its Closed report.
constexpr int kCloseWaitMs = 3000;
// After an interrupt during a capture, the line is still read until it has
// been quiet this long: longer than the engine's read gap (80 ms, after which
// it hands over a read in progress) plus a hand-over turn, so that a block
// that had arrived whole is kept whole.
constexpr auto kQuietAfterInterrupt = std::chrono::milliseconds(150);
// ...but for no longer than this, however busy the line.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);

// What a run that nobody named a converter for says it uses, and how to name
// the others.
std::string DefaultConverterLine() {
  const ConverterRow& used = ConverterRowOf(kDefaultConverter);
  std::string others;
  for (const ConverterRow& row : kConverterTable) {
    if (row.type == used.type) continue;
    if (!others.empty()) others += " or ";
    others += std::string("-c ") + row.key;
  }
  return std::string("converter: ") + used.key + " at " + std::to_string(used.openingSpeed) +
         " Bd (no -c, and no settings of the window); " + others + " names another";
}

}  // namespace

void Say(const std::string& text) { std::fprintf(stderr, "telvano-cli: %s\n", text.c_str()); }

double SendTimeoutSeconds(const CliRequest& request) {
  return request.timeoutSeconds.value_or(kDefaultSendTimeoutSeconds);
}

PortSession::Clock::duration SendTimeout(const CliRequest& request) {
  return std::chrono::duration_cast<PortSession::Clock::duration>(
      std::chrono::duration<double>(SendTimeoutSeconds(request)));
}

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
        options.converter = fromFile.converter;
        options.rs232Handshake = fromFile.rs232Handshake;
      }
    }
  }
  if (request.port) options.portName = *request.port;
  if (request.converter) ChooseConverter(options, *request.converter);
  options.multiBlocks = request.multiBlocks;
  options.pauseAfterBlockMs = request.pauseMs;
  options.chunkBytes = request.chunkBytes;
  options.chunkDelayMs = request.chunkDelayMs;
  if (options.portName.empty()) return false;
  // A converter nobody chose is said, not assumed in silence: the wrong one
  // looks like a dead link.
  if (!converterKnown) {
    Say(DefaultConverterLine());
  }
  return true;
}

PortSession::PortSession(const CliRequest& request, TransferOptions options)
    : options_(std::move(options)),
      state_(std::make_unique<TransferState>()),
      loop_(executor_, signals_.fd()),
      front_(loop_, request.quiet, StandardErrorIsTerminal()),
      session_(*state_, options_, engine_, executor_, FrontEnd(front_),
               PlainSleep),
      ctx_(session_.context()) {
  loop_.setTick([this] {
    TimerTick(ctx_);
    // As the window does: ticking on would change nothing.
    if (!CountdownRunning(*state_)) loop_.setTicking(false);
  });
  loop_.setAfterTasks([this] {
    if (CountdownRunning(*state_) && !loop_.ticking()) loop_.setTicking(true);
  });
  session_.install();
}

PortSession::~PortSession() {
  release();
  executor_.close();
  session_.shut();
}

bool PortSession::open() {
  if (!OpenPort(ctx_)) return false;
  opened_ = true;
  serveWhile([this] { return state_->Settling; });
  return true;
}

void PortSession::serveWhile(const std::function<bool()>& going,
                             std::optional<Clock::duration> limit) {
  const auto end = limit ? Clock::now() + *limit : Clock::time_point::max();
  while (going() && !interrupted() && state_->PortOpen && Clock::now() < end) {
    loop_.serve(kTurnMs);
  }
  if (interrupted() && !interruptSaid_) {
    interruptSaid_ = true;
    front_.message("Interrupted.");
  }
}

void PortSession::drainCapture() {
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

bool PortSession::waitUntilSent(Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (state_->BlockInFlight && state_->PortOpen && Clock::now() < end) serveShortTurn();
  return !state_->BlockInFlight || !state_->PortOpen;
}

void PortSession::rest(int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (state_->PortOpen && Clock::now() < end) serveShortTurn();
}

void PortSession::serveShortTurn() {
  loop_.serve(interrupted() ? 0 : kShortTurnMs);
  if (interrupted()) std::this_thread::sleep_for(std::chrono::milliseconds(kShortTurnMs));
}

void PortSession::release() {
  if (state_->PortOpen) ClosePort(ctx_, UnsavedDump::Drop);
  if (opened_) WaitForLinkClosed(front_, *state_, kCloseWaitMs);
}

int OpenFailedStatus(const PortSession& run) {
  RunFacts facts;
  facts.portFailed = !run.interrupted();
  facts.interrupted = run.interrupted();
  return ExitStatusFor(facts);
}

}  // namespace telvano
