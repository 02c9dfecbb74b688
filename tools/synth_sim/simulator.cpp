#include "simulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "byte_files.h"
#include "dump_sender.h"
#include "identity_answer.h"
#include "line_output.h"
#include "pty_port.h"
#include "quit_signals.h"
#include "synth_sim/core/input_buffer.h"
#include "synth_sim/core/memory.h"
#include "synth_sim/core/request_matcher.h"
#include "synth_sim/core/request_splitter.h"
#include "write_receiver.h"

namespace telvano::synth_sim {
namespace {

constexpr std::int64_t kNever = INT64_MAX;
constexpr std::int64_t kMs = 1'000'000;
// How often to look whether the tool has opened the port. The master gives
// no event for that, only a hang-up that stops; checking often enough for a
// person is plenty.
constexpr std::int64_t kOpenCheckNs = 20 * kMs;

std::int64_t ns_of(Millis ms) { return ms.count() * kMs; }

class Simulator {
 public:
  Simulator(const Options& options, PtyPort& port, LineOutput& out, std::optional<std::vector<std::uint8_t>> expected,
            int quit_fd)
      : options_(options),
        port_(port),
        out_(out),
        receiver_(std::move(expected), options.save_received,
                  options.min_gap ? std::optional(ns_of(*options.min_gap)) : std::nullopt,
                  !options.answer_memory.empty()),
        sender_(port.fd(), out, options),
        request_(options.answer),
        identity_(port.fd(), out, options.identity),
        quit_fd_(quit_fd) {
    if (options.buffer) buffer_.emplace(*options.buffer, options.buffer_rate);
    if (!options.answer_memory.empty()) {
      memory_request_.emplace(options.answer_memory);
      // Before any write it holds what it would dump.
      memory_.emplace(make_blocks(options.block_sizes),
                      Memory::Settings{.protect = options.protect, .bend_block = options.bend_block});
    }
  }

  int run() {
    const std::int64_t start = steady_now_ns();
    if (options_.quit_after) quit_at_ = start + ns_of(*options_.quit_after);
    while (!quit_) {
      wait_for_events();
      handle_timers();
    }
    sender_.stop();
    if (receiver_.pending()) report();
    return status_;
  }

 private:
  void wait_for_events() {
    const std::int64_t now = steady_now_ns();
    std::int64_t deadline = quit_at_;
    if (!link_open_) deadline = std::min(deadline, now + kOpenCheckNs);
    if (receiver_.pending()) deadline = std::min(deadline, receiver_.last_arrival_ns() + ns_of(options_.idle));
    if (dump_at_) deadline = std::min(deadline, *dump_at_);
    const int timeout_ms =
        deadline == kNever ? -1 : static_cast<int>(std::clamp<std::int64_t>((deadline - now + kMs - 1) / kMs, 0, 60'000));

    // A negative descriptor is skipped by poll.
    pollfd fds[3] = {{quit_fd_, POLLIN, 0},
                     {stdin_open_ ? STDIN_FILENO : -1, POLLIN, 0},
                     {link_open_ ? port_.fd() : -1, POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) < 0) return;  // EINTR: a signal; its byte is read next time round
    if (fds[0].revents) quit_ = true;
    if (fds[1].revents) read_keys();
    if (fds[2].revents) read_port(fds[2].revents);
    if (!link_open_ && port_.peer_open()) on_opened();
  }

  void read_keys() {
    char keys[256];
    const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      // Closed or not readable: carry on, driven by options alone.
      stdin_open_ = false;
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      switch (keys[i]) {
        case 'd':
        case 'D':
          sender_.request_dump();
          break;
        case 'q':
        case 'Q':
          quit_ = true;
          break;
        case '\n':
        case '\r':
        case ' ':
        case '\t':
          break;
        default:
          std::fputs("synth-sim: keys: d + Enter sends a dump, q + Enter quits\n", stderr);
      }
    }
  }

  void read_port(short events) {
    std::uint8_t buf[4096];
    for (;;) {
      const ssize_t n = read(port_.fd(), buf, sizeof buf);
      if (n > 0) {
        // Timed on reading: the pseudo-terminal keeps no arrival times, so a
        // gap is as precise as this loop's wake-up after poll.
        const std::int64_t now = steady_now_ns();
        const auto bytes = through_buffer(std::span(buf, static_cast<std::size_t>(n)), now);
        if (memory_request_) {
          receive_with_requests(bytes, now);
        } else {
          receiver_.add(bytes, now);
        }
        for (std::size_t asked = request_.feed(bytes); asked > 0; --asked) sender_.request_dump();
        identity_.feed(bytes);
        continue;
      }
      // The master reads EIO once the tool has closed the port and
      // everything it wrote has been read. A hang-up with nothing to read is
      // the same, and must not leave poll waking at once forever.
      if (n == 0 || errno == EIO || (errno == EAGAIN && (events & (POLLHUP | POLLERR | POLLNVAL)))) on_closed();
      return;
    }
  }

  // What the instrument's input buffer lets through; the rest is counted.
  // Timed on the read, as the gaps are: a read that comes late merges two
  // fragments into one burst, so a paced write wants some slack over the
  // drain time on a busy machine.
  std::span<const std::uint8_t> through_buffer(std::span<const std::uint8_t> bytes, std::int64_t now) {
    if (!buffer_) return bytes;
    const auto kept = buffer_->pass(bytes, now);
    receiver_.add_overrun(buffer_->take_dropped(), now);
    return kept;
  }

  // The tool asks for the memory soon after its write, sooner than the idle
  // time: the request ends the write, which is stored before the answer is
  // made, and its own bytes are no part of the write.
  void receive_with_requests(std::span<const std::uint8_t> bytes, std::int64_t now) {
    for (const auto& piece : memory_request_->split(bytes)) {
      receiver_.add(piece.bytes, now);
      if (!piece.request) continue;
      if (receiver_.pending()) report();
      out_.line("memory: asked blocks=" + std::to_string(memory_->blocks().size()) +
                " bytes=" + std::to_string(memory_->bytes()));
      sender_.request_send(make_plan(dump_spec(options_), memory_->blocks()));
    }
  }

  void on_opened() {
    link_open_ = true;
    out_.line("link: open");
    sender_.link_opened();
    if (!opened_before_ && options_.dump_after_s)
      dump_at_ = steady_now_ns() + static_cast<std::int64_t>(*options_.dump_after_s * 1e9);
    opened_before_ = true;
  }

  void on_closed() {
    link_open_ = false;
    sender_.link_closed();
    const int exclusive = port_.left_exclusive();
    out_.line(std::string("link: closed exclusive=") + (exclusive < 0 ? "?" : exclusive ? "1" : "0"));
  }

  void handle_timers() {
    const std::int64_t now = steady_now_ns();
    if (dump_at_ && now >= *dump_at_) {
      dump_at_.reset();
      sender_.request_dump();
    }
    if (receiver_.pending() && now - receiver_.last_arrival_ns() >= ns_of(options_.idle)) {
      report();
      if (options_.exit_after_report) quit_ = true;
    }
    if (now >= quit_at_) quit_ = true;
  }

  void report() {
    // Bytes held back as a possible request that has not come are the write's.
    if (memory_request_) receiver_.add(memory_request_->release(), receiver_.last_arrival_ns());
    const auto report = receiver_.finish();
    for (const auto& line : report.lines) out_.line(line);
    if (report.differed) status_ = 1;
    if (memory_)
      for (const auto& line : memory_->store(report.bytes)) out_.line(line);
  }

  const Options& options_;
  PtyPort& port_;
  LineOutput& out_;
  WriteReceiver receiver_;
  DumpSender sender_;
  // Heard on everything the input buffer lets through, lost blocks too:
  // --answer and --min-gap-ms play two different instruments.
  RequestMatcher request_;
  std::optional<InputBuffer> buffer_;
  std::optional<RequestSplitter> memory_request_;
  std::optional<Memory> memory_;
  IdentityAnswer identity_;
  const int quit_fd_;

  bool quit_ = false;
  bool link_open_ = false;
  bool opened_before_ = false;
  bool stdin_open_ = true;
  std::optional<std::int64_t> dump_at_;
  std::int64_t quit_at_ = kNever;
  int status_ = 0;
};

}  // namespace

int run_simulator(const Options& options) {
  const int quit_fd = install_quit_signals();
  if (quit_fd < 0) {
    std::perror("synth-sim: signal pipe");
    return 2;
  }
  std::optional<std::vector<std::uint8_t>> expected;
  if (!options.expect.empty()) {
    expected = read_bytes(options.expect);
    if (!expected) {
      std::fprintf(stderr, "synth-sim: cannot read %s\n", options.expect.c_str());
      return 2;
    }
  }
  std::string error;
  auto port = PtyPort::create(error);
  if (!port) {
    std::fprintf(stderr, "synth-sim: %s\n", error.c_str());
    return 2;
  }
  LineOutput out;
  out.line("port: " + port->path());
  if (isatty(STDIN_FILENO))
    std::fputs("synth-sim: open the port above in the tool; d + Enter sends a dump, q + Enter quits\n", stderr);
  Simulator simulator(options, *port, out, std::move(expected), quit_fd);
  return simulator.run();
}

}  // namespace telvano::synth_sim
