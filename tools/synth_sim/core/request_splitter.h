#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "synth_sim/core/request_matcher.h"

namespace telvano::synth_sim {

// Takes a request out of the bytes of a memory write, as an instrument
// parses each message on its own: the request asks for the memory and is no
// part of what gets stored. The request is heard as RequestMatcher hears it.
//
// Bytes that may be the start of a request are held back until the request
// completes (they vanish) or breaks off (they go on as the write's).
class RequestSplitter {
 public:
  explicit RequestSplitter(std::vector<std::uint8_t> request) : matcher_(std::move(request)) {}

  // The write's bytes; `request` when a request was heard right after them.
  struct Piece {
    std::vector<std::uint8_t> bytes;
    bool request = false;
  };
  // The last piece may have no request after it; a read that completes
  // nothing and passes nothing on gives no piece.
  std::vector<Piece> split(std::span<const std::uint8_t> bytes);

  // Gives up the bytes held back, for a write that ends before its request
  // does: they are the write's after all.
  std::vector<std::uint8_t> release();

 private:
  void release_to(std::size_t keep_request_bytes, std::vector<std::uint8_t>& out);

  RequestMatcher matcher_;
  // The bytes matched so far, with the real-time bytes among them.
  std::deque<std::uint8_t> held_;
  std::size_t held_request_bytes_ = 0;  // in held_, real-time bytes not counted
};

}  // namespace telvano::synth_sim
