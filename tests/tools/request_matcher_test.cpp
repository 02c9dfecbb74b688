/*
 * Feeds a byte stream to RequestMatcher in chosen chunks and checks how many complete requests
 * feed() reports per call. One matcher serves a whole case, so progress made in one read has to
 * carry over to the next, and the count belongs to the read that brings the last byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "synth_sim/core/request_matcher.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RequestMatcher, HearsTheWholeRequestOnlyHoweverItArrives) {
  const Bytes req = {0xF0, 0x43, 0x20, 0x09, 0xF7};
  struct Case {
    const char* name;
    Bytes request;
    std::vector<Bytes> reads;
    std::vector<std::size_t> heard;  // per read
  };
  // In the repeating request, the third 01 is not the 02 that was due, yet the last two 01 bytes
  // still form its start, so the 02 completes it. In the used-up case the first two 01 bytes make
  // one request and the third starts afresh, which the next read finishes; counting overlaps would
  // give 2 for the first read.
  const Case cases[] = {
      {"exact", req, {req}, {1}},
      {"byte by byte", req, {{0xF0}, {0x43}, {0x20}, {0x09}, {0xF7}}, {0, 0, 0, 0, 1}},
      {"in two reads", req, {{0xF0, 0x43}, {0x20, 0x09, 0xF7}}, {0, 1}},
      {"real-time bytes inside", req, {{0xF0, 0xF8, 0x43, 0x20, 0xFE, 0x09, 0xFF, 0xF7}}, {1}},
      {"real-time bytes inside, split", req, {{0xF0, 0x43, 0xF8}, {0xFE}, {0x20, 0x09}, {0xF8, 0xF7}}, {0, 0, 0, 1}},
      {"between other bytes", req, {{0x01, 0xF7, 0xF0, 0x43, 0x20, 0x09, 0xF7, 0x02}}, {1}},
      {"one byte wrong", req, {{0xF0, 0x43, 0x20, 0x0A, 0xF7}}, {0}},
      {"one byte missing", req, {{0xF0, 0x43, 0x20, 0xF7}}, {0}},
      {"one byte too many", req, {{0xF0, 0x43, 0x20, 0x00, 0x09, 0xF7}}, {0}},
      {"a status byte inside", req, {{0xF0, 0x43, 0x20, 0x90, 0x09, 0xF7}}, {0}},
      {"unfinished", req, {{0xF0, 0x43, 0x20, 0x09}}, {0}},
      {"unfinished, then whole", req, {{0xF0, 0x43, 0x20}, req}, {0, 1}},
      {"a broken start just before", req, {{0xF0, 0x43, 0xF0, 0x43, 0x20, 0x09, 0xF7}}, {1}},
      {"twice in one read", req, {{0xF0, 0x43, 0x20, 0x09, 0xF7, 0xF0, 0x43, 0x20, 0x09, 0xF7}}, {2}},
      {"again later", req, {req, {0x01}, req}, {1, 0, 1}},
      // A request that repeats itself: a mismatch must not throw away the
      // part that can still begin it.
      {"repeating request", {0x01, 0x01, 0x02}, {{0x01, 0x01, 0x01, 0x02}}, {1}},
      {"a heard request is used up", {0x01, 0x01}, {{0x01, 0x01, 0x01}, {0x01}}, {1, 1}},
  };
  for (const auto& c : cases) {
    RequestMatcher matcher(c.request);
    std::vector<std::size_t> heard;
    // One result per read, so a row's `heard` must be as long as its `reads` or the vectors
    // differ.
    for (const auto& r : c.reads) heard.push_back(matcher.feed(r));
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

}  // namespace
}  // namespace telvano::synth_sim
