#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_arguments.h"
#include "cli/cli_front_end.h"
#include "cli/console_loop.h"
#include "cli/console_ui_executor.h"
#include "cli/interrupt_signals.h"
#include "commands/transfer_session.h"
#include "serial/tserial_event.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"

namespace telvano {

// One run of a port command: the engine, the command line's front end and the
// session that wires them, the way the window's constructor does; the
// console loop as the UI thread, with its 100 ms tick; and the shutdown in
// the window's order (the port closed, the executor closed, the session
// shut). The commands read the state to know what to wait for, never to
// decide how the run ended: that comes from the front end's outcomes.
class PortSession {
 public:
  using Clock = std::chrono::steady_clock;

  PortSession(const CliRequest& request, TransferOptions options);
  ~PortSession();
  PortSession(const PortSession&) = delete;
  PortSession& operator=(const PortSession&) = delete;

  const TransferState& state() const { return *state_; }
  CliFrontEnd& frontEnd() { return front_; }
  ConsoleLoop& loop() { return loop_; }
  TransferContext& ctx() { return ctx_; }
  bool interrupted() const { return signals_.interrupted(); }
  std::intptr_t interruptFd() const { return signals_.fd(); }
  bool linkLost() const { return front_.connectionWasLost(); }

  // Opens the port, then waits out the settling time after it, in which the
  // window too drops what arrives. False when the port did not open.
  bool open();

  // Serves the loop while `going` holds and neither an interrupt nor a lost
  // link ends the wait; `limit` (when given) ends it too.
  void serveWhile(const std::function<bool()>& going,
                  std::optional<Clock::duration> limit = std::nullopt);

  // After an interrupt during a capture: what the line has delivered is
  // taken before the capture is cut, as when the link is lost. The engine
  // hands over a read in progress only after the line's read gap, so the
  // loop is served until the bytes stop coming for longer than that (at
  // most kDrainLimit), or the capture ends by itself.
  void drainCapture();

  // Serves the loop until the last block offered has left the computer (its
  // SendDone), also after an interrupt: a Note Off must still leave. False
  // when it has not within `limit` while the port stayed open.
  bool waitUntilSent(Clock::duration limit);

  // Serves the loop for a while, also after an interrupt (the chunk that
  // was on the line must still leave); a lost link ends it.
  void rest(int milliseconds);

  // A turn of a few milliseconds. Once an interrupt has come the loop's
  // poll() returns at once, so the turn sleeps instead of spinning.
  void serveShortTurn();

  // Closes the port, whatever ran: a sounding chord's Note Off goes first,
  // and the line is in its receive settings again before the port goes.
  // What was worth keeping has been kept: the close does not ask.
  void release();

 private:
  TransferOptions options_;
  std::unique_ptr<TransferState> state_;
  // The engine outlives the session, as it outlives the window.
  Tserial_event engine_;
  InterruptSignals signals_;
  ConsoleUiExecutor executor_;
  ConsoleLoop loop_;
  CliFrontEnd front_;
  TransferSession session_;
  TransferContext& ctx_;
  bool opened_ = false;
  bool interruptSaid_ = false;
};

// The port did not open: an interrupt during the opening is said as such,
// anything else is the port's failure.
int OpenFailedStatus(const PortSession& run);

// The options as the window would have them: port and converter from its
// settings file unless the command line names them; the rest from the flags.
// The command line never writes that file. False when no port is known.
bool MakeOptions(const CliRequest& request, TransferOptions& options);

// --timeout for send and write (kDefaultSendTimeoutSeconds when not given).
double SendTimeoutSeconds(const CliRequest& request);
PortSession::Clock::duration SendTimeout(const CliRequest& request);

// A message of the command line before any session runs.
void Say(const std::string& text);

// Bytes that have left the computer (their SendDone came) may still wait in
// the device's buffers (a USB converter's; on a pseudo-terminal, the other
// end's), and the close throws away what the port holds: the line rests
// this long after the last SendDone before the command line releases it.
inline constexpr int kRestBeforeCloseMs = 300;

}  // namespace telvano
