#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "synth_sim/core/dump_plan.h"

namespace telvano::synth_sim {

using Millis = std::chrono::milliseconds;

struct Options {
  bool help = false;

  // When to send a dump by itself: seconds after the tool opens the port
  // (--dump is 0). Never sooner than `settle` after the opening.
  std::optional<double> dump_after_s;
  std::vector<std::size_t> block_sizes{1024};
  Millis gap{100};
  double bytes_per_second = kMidiBytesPerSecond;  // 0: flat out
  Millis clock{0};                                // 0: no F8
  Millis sensing{0};                              // 0: no FE
  std::size_t write_size = 64;
  bool drop_when_full = false;
  Millis settle{300};
  std::string save_sent;
  // The bytes that ask for a dump, as a silent instrument waits for them;
  // empty: no such request is listened for.
  std::vector<std::uint8_t> answer;
  // The Identity Reply sent to each universal Identity Request; empty: the
  // request goes unanswered, as by an older instrument.
  std::vector<std::uint8_t> identity;

  Millis idle{1000};
  std::string expect;
  std::string save_received;
  bool exit_after_report = false;
  std::optional<Millis> quit_after;
  // A slow instrument: the least silence it needs after a block's F7 before
  // the next block's F0 is taken; none when not given.
  std::optional<Millis> min_gap;

  // An instrument with a memory: the bytes that ask for what it holds (heard
  // as `answer` is); empty: no memory is kept.
  std::vector<std::uint8_t> answer_memory;
  bool protect = false;
  // The block (from 1) of each write that is stored with one bit wrong.
  std::optional<std::size_t> bend_block;
  // An instrument's input buffer of this many bytes, emptied at
  // buffer_rate bytes per second; none when not given.
  std::optional<std::size_t> buffer;
  std::uint32_t buffer_rate = static_cast<std::uint32_t>(kMidiBytesPerSecond);
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the arguments were fine
};

// Arguments without the program name. Both "--opt value" and "--opt=value".
ParseResult parse_options(std::span<const std::string_view> args);

// "midi", "Nx" (N times MIDI rate, N may have decimals), "max" (0: flat out),
// or a plain number of bytes per second.
std::optional<double> parse_rate(std::string_view text);

// Hex digit pairs in either case, with blanks anywhere ("F0 43 20 09 F7",
// "f043200 9f7"). nullopt for no digits, an odd count or anything else.
std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text);

DumpSpec dump_spec(const Options& options);

std::string usage_text();

}  // namespace telvano::synth_sim
