#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "synth_sim/core/crc32.h"

namespace telvano::synth_sim {

// Figures about one stretch of bytes on the line, in either direction: what
// arrived from the tool, or what a dump put out. Times are nanoseconds on any
// steady clock; all bytes passed in one call count as arriving together.
class StreamStats {
 public:
  void add(std::span<const std::uint8_t> bytes, std::int64_t at_ns);

  bool empty() const { return bytes_ == 0; }
  std::size_t bytes() const { return bytes_; }
  // Complete F0..F7 messages. Real-time bytes (F8..FF) may sit inside one, as
  // on a MIDI line; any other status byte ends a message unfinished.
  std::size_t blocks() const { return blocks_; }
  std::uint32_t checksum() const { return crc_.value(); }
  // From the first byte to the last.
  double seconds() const;
  // Bytes per second over that time, counting the intervals between bytes
  // (bytes - 1), so n bytes paced at r per second report r. 0 when the time
  // is 0.
  double rate() const;
  // The longest silence between two arrivals.
  double max_gap_ms() const;

 private:
  std::size_t bytes_ = 0;
  std::size_t blocks_ = 0;
  bool in_block_ = false;
  Crc32 crc_;
  std::int64_t first_ns_ = 0;
  std::int64_t last_ns_ = 0;
  std::int64_t max_gap_ns_ = 0;
};

// "<label>: bytes=N blocks=B checksum=xxxxxxxx seconds=S rate=R max_gap_ms=G",
// followed by `extra` (" key=value" pairs) when given.
std::string format_stats(std::string_view label, const StreamStats& stats,
                         std::string_view extra = {});

}  // namespace telvano::synth_sim
