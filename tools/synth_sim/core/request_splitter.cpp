#include "synth_sim/core/request_splitter.h"

namespace telvano::synth_sim {
namespace {

bool real_time(std::uint8_t b) { return b >= 0xF8; }

}  // namespace

void RequestSplitter::release_to(std::size_t keep_request_bytes, std::vector<std::uint8_t>& out) {
  // The matcher matches the latest bytes, so the ones it no longer counts
  // are those at the front; real-time bytes before the first kept one go
  // with them.
  while (!held_.empty() && (held_request_bytes_ > keep_request_bytes || real_time(held_.front()))) {
    if (!real_time(held_.front())) --held_request_bytes_;
    out.push_back(held_.front());
    held_.pop_front();
  }
}

std::vector<RequestSplitter::Piece> RequestSplitter::split(std::span<const std::uint8_t> bytes) {
  std::vector<Piece> pieces(1);
  for (std::uint8_t b : bytes) {
    if (real_time(b)) {
      if (held_.empty()) {
        pieces.back().bytes.push_back(b);
      } else {
        held_.push_back(b);
      }
      continue;
    }
    held_.push_back(b);
    ++held_request_bytes_;
    if (matcher_.feed_byte(b)) {
      held_.clear();
      held_request_bytes_ = 0;
      pieces.back().request = true;
      pieces.emplace_back();
      continue;
    }
    release_to(matcher_.matched(), pieces.back().bytes);
  }
  if (pieces.back().bytes.empty()) pieces.pop_back();
  return pieces;
}

std::vector<std::uint8_t> RequestSplitter::release() {
  std::vector<std::uint8_t> out(held_.begin(), held_.end());
  held_.clear();
  held_request_bytes_ = 0;
  return out;
}

}  // namespace telvano::synth_sim
