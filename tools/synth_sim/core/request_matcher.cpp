#include "synth_sim/core/request_matcher.h"

#include <utility>

namespace telvano::synth_sim {

RequestMatcher::RequestMatcher(std::vector<std::uint8_t> request)
    : request_(std::move(request)), fallback_(request_.size() + 1, 0) {
  // Knuth-Morris-Pratt: fallback_[n] for the prefix of length n.
  std::size_t k = 0;
  for (std::size_t i = 1; i < request_.size(); ++i) {
    while (k > 0 && request_[i] != request_[k]) k = fallback_[k];
    if (request_[i] == request_[k]) ++k;
    fallback_[i + 1] = k;
  }
}

std::size_t RequestMatcher::feed(std::span<const std::uint8_t> bytes) {
  std::size_t found = 0;
  for (std::uint8_t b : bytes)
    if (feed_byte(b)) ++found;
  return found;
}

bool RequestMatcher::feed_byte(std::uint8_t b) {
  if (request_.empty() || b >= 0xF8) return false;
  while (matched_ > 0 && b != request_[matched_]) matched_ = fallback_[matched_];
  if (b == request_[matched_]) ++matched_;
  if (matched_ < request_.size()) return false;
  // The request is used up: none of its bytes start the next one.
  matched_ = 0;
  return true;
}

}  // namespace telvano::synth_sim
