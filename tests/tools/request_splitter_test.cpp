/*
 * Checks how RequestSplitter cuts a stream into ordered pieces, where a piece is ordinary bytes
 * optionally followed by one request. Bytes that may begin a request are held back across split()
 * calls until later bytes decide, and release() hands over what is still held after the last read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "synth_sim/core/request_splitter.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A piece as "bytes, then a request when `request`".
struct Expected {
  // Empty when the request comes with nothing before it; the request's own bytes do not appear
  // here.
  Bytes bytes;
  bool request;
  bool operator==(const Expected&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(e.bytes) << (e.request ? ", request}" : "}");
}

TEST(RequestSplitter, TakesTheRequestOutOfTheWriteAndKeepsEverythingElseInOrder) {
  const Bytes req = {0xF0, 0x43, 0x20, 0x09, 0xF7};
  struct Case {
    const char* name;
    Bytes request;
    std::vector<Bytes> reads;
    std::vector<std::vector<Expected>> pieces;  // per read
    Bytes released;                             // held at the end
  };
  // Split over reads: the first read gives F0 02 F7 at once and holds F0 43, the lone 20 yields no
  // piece, and 09 F7 completes the request, giving a piece with no bytes.
  const Case cases[] = {
      {"the write's end and the request in one read", req, {{0xF0, 0x01, 0xF7, 0xF0, 0x43, 0x20, 0x09, 0xF7}},
       {{{{0xF0, 0x01, 0xF7}, true}}}, {}},
      {"the request alone", req, {req}, {{{{}, true}}}, {}},
      {"the request split over reads", req, {{0xF0, 0x02, 0xF7, 0xF0, 0x43}, {0x20}, {0x09, 0xF7}},
       {{{{0xF0, 0x02, 0xF7}, false}}, {}, {{{}, true}}}, {}},
      {"a near miss belongs to the write", req, {{0xF0, 0x43, 0x20, 0x0A, 0xF7}},
       {{{{0xF0, 0x43, 0x20, 0x0A, 0xF7}, false}}}, {}},
      {"a broken start just before the request", req, {{0xF0, 0x43, 0xF0, 0x43, 0x20, 0x09, 0xF7}},
       {{{{0xF0, 0x43}, true}}}, {}},
      // Real-time bytes inside the request go with it; around it they stay.
      {"real-time bytes around and inside", req, {{0xF8, 0xF0, 0xFE, 0x43, 0x20, 0x09, 0xF8, 0xF7, 0xFE}},
       {{{{0xF8}, true}, {{0xFE}, false}}}, {}},
      {"real-time bytes inside a start that breaks off", req, {{0xF0, 0xF8, 0x43, 0x55}},
       {{{{0xF0, 0xF8, 0x43, 0x55}, false}}}, {}},
      {"a write after the request", req, {{0xF0, 0x43, 0x20, 0x09, 0xF7, 0xF0, 0x05, 0xF7}},
       {{{{}, true}, {{0xF0, 0x05, 0xF7}, false}}}, {}},
      {"two requests", req, {{0x01, 0xF0, 0x43, 0x20, 0x09, 0xF7, 0x02, 0xF0, 0x43, 0x20, 0x09, 0xF7}},
       {{{{0x01}, true}, {{0x02}, true}}}, {}},
      // A mismatch gives up only the bytes that can no longer begin it.
      {"a request that repeats itself", {0x01, 0x01, 0x02}, {{0x01, 0x01, 0x01, 0x02}}, {{{{0x01}, true}}}, {}},
      {"a write ending in the request's start", req, {{0xF0, 0x06, 0xF7, 0xF0, 0x43, 0xF8}},
       {{{{0xF0, 0x06, 0xF7}, false}}}, {0xF0, 0x43, 0xF8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestSplitter splitter(c.request);
    std::vector<std::vector<Expected>> pieces;
    for (const auto& read : c.reads) {
      // Added before the split, so that a read without pieces still leaves an empty entry and
      // later entries stay in line with their reads.
      pieces.emplace_back();
      for (auto& p : splitter.split(read)) pieces.back().push_back({std::move(p.bytes), p.request});
    }
    EXPECT_EQ(pieces, c.pieces);
    // The last row alone leaves something held: F0 43 could still become the request, and the F8
    // after it has to wait too or it would overtake them.
    EXPECT_EQ(splitter.release(), c.released);
    EXPECT_EQ(splitter.release(), Bytes{}) << "released once";
  }
}

}  // namespace
}  // namespace telvano::synth_sim
