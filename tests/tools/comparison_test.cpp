/*
 * Runs compare_bytes and format_comparison as a pair, so each row pins down both the offset found
 * and the exact report line made from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "synth_sim/core/comparison.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where one side is the start of the other, the offset is the shorter length: three bytes received
// of four expected differ at 3. A differing byte before that point wins, as in the last row.
TEST(Comparison, FindsTheFirstDifferenceOrALengthMismatch) {
  struct Case {
    const char* name;
    Bytes received;
    Bytes expected;
    std::string line;
  };
  const Case cases[] = {
      {"equal", {0xF0, 1, 2, 0xF7}, {0xF0, 1, 2, 0xF7}, "compare: match"},
      {"both empty", {}, {}, "compare: match"},
      {"first byte", {0xF8, 1}, {0xF0, 1}, "compare: differ at 0 received=2 expected=2"},
      {"inside", {0xF0, 1, 9, 0xF7}, {0xF0, 1, 2, 0xF7}, "compare: differ at 2 received=4 expected=4"},
      {"received short", {0xF0, 1, 2}, {0xF0, 1, 2, 0xF7}, "compare: differ at 3 received=3 expected=4"},
      {"received long", {0xF0, 1, 2, 0xF7, 0xFE}, {0xF0, 1, 2, 0xF7}, "compare: differ at 4 received=5 expected=4"},
      {"nothing received", {}, {0xF0, 0xF7}, "compare: differ at 0 received=0 expected=2"},
      {"differs before the length does", {0xF0, 5}, {0xF0, 1, 2}, "compare: differ at 1 received=2 expected=3"},
  };
  for (const auto& c : cases) {
    const Comparison result = compare_bytes(c.received, c.expected);
    EXPECT_EQ(format_comparison(result), c.line) << c.name;
    // The flag is checked apart from the text, since callers may use either.
    EXPECT_EQ(result.match, c.line == "compare: match") << c.name;
  }
}

}  // namespace
}  // namespace telvano::synth_sim
