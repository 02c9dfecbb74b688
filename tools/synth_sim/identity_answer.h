#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "line_output.h"
#include "synth_sim/core/request_matcher.h"

namespace telvano::synth_sim {

// An instrument that says who it is: each universal Identity Request
// (F0 7E 7F 06 01 F7) that arrives is answered with the reply given by
// --identity, written to the port at once. Without a reply it hears nothing,
// as an older instrument does.
class IdentityAnswer {
 public:
  IdentityAnswer(int fd, LineOutput& out, std::vector<std::uint8_t> reply);

  void feed(std::span<const std::uint8_t> bytes);

 private:
  const int fd_;
  LineOutput& out_;
  const std::vector<std::uint8_t> reply_;
  RequestMatcher request_;
};

}  // namespace telvano::synth_sim
