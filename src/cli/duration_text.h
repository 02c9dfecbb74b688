#pragma once

#include <string>

namespace telvano {

// A duration as people write it: "0.5 s", "30 s", "1.25 s" (at most three
// decimals, no trailing zeros).
std::string DurationText(double seconds);

// The longest --timeout taken: a day. Longer ones are refused rather than
// left to overflow the clock.
inline constexpr double kMaxTimeoutSeconds = 86400;

}  // namespace telvano
