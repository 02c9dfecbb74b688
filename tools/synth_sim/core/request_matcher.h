#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace telvano::synth_sim {

// Listens on the line for one request, as a silent instrument waits for the
// message that asks for its memory. The request may arrive in pieces of any
// size; real-time bytes (F8..FF) between its bytes are skipped, as every
// MIDI receiver does, while any other byte breaks it off.
class RequestMatcher {
 public:
  // The request must not hold real-time bytes: they could never match.
  explicit RequestMatcher(std::vector<std::uint8_t> request);

  // How many requests these bytes completed.
  std::size_t feed(std::span<const std::uint8_t> bytes);
  // One byte: whether it completed a request.
  bool feed_byte(std::uint8_t byte);
  // How many of the request's bytes the latest bytes on the line match now,
  // real-time bytes not counted.
  std::size_t matched() const { return matched_; }

 private:
  const std::vector<std::uint8_t> request_;
  // For each length of matched prefix, the longest proper prefix that is
  // also a suffix of it: after a mismatch the search goes on from there, so
  // "F0 F0 43 ..." still finds a request that starts "F0 43".
  std::vector<std::size_t> fallback_;
  std::size_t matched_ = 0;
};

}  // namespace telvano::synth_sim
