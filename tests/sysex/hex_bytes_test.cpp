#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysex/hex_bytes.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

struct HexCase {
  const char* name;
  Bytes bytes;
  HexLayout layout;
  ClockAndSensing clock;
  std::string text;
};

class HexBytesTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexBytesTest, LaysOutTheBytes) {
  const HexCase& c = GetParam();
  EXPECT_EQ(HexBytes(c.bytes.data(), static_cast<int>(c.bytes.size()), c.layout, c.clock), c.text);
}

constexpr auto kTight = HexLayout::Tight;
constexpr auto kPadded = HexLayout::Padded;
constexpr auto kShow = ClockAndSensing::Show;
constexpr auto kSkip = ClockAndSensing::Skip;

INSTANTIATE_TEST_SUITE_P(
    Cases, HexBytesTest,
    testing::Values(
        // The sent line's bytes: one blank before each, none after the last.
        HexCase{"TightNoteOn", {0x90, 0x3C, 0x7F}, kTight, kShow, " 90 3C 7F"},
        // The monitor's bytes: a blank on both sides, so two between bytes.
        HexCase{"PaddedNoteOn", {0x90, 0x3C, 0x7F}, kPadded, kShow, " 90  3C  7F "},
        // Two digits, upper case, at both ends of the range.
        HexCase{"ExtremesTight", {0x00, 0x0A, 0xFF}, kTight, kShow, " 00 0A FF"},
        HexCase{"ExtremesPadded", {0x00, 0x0A, 0xFF}, kPadded, kShow, " 00  0A  FF "},
        // Shown unless told otherwise: a sent FE is logged as sent.
        HexCase{"ClockShown", {0xF8, 0x90, 0xFE}, kTight, kShow, " F8 90 FE"},
        // Skipped: the clock and the sensing, wherever they stand ...
        HexCase{"ClockSkipped", {0xFE, 0x0A, 0xF8}, kPadded, kSkip, " 0A "},
        // ... but no other real-time or status byte.
        HexCase{"OtherRealTimeKept",
                {0xF0, 0xF7, 0xF9, 0xFA, 0xFC, 0xFF},
                kPadded,
                kSkip,
                " F0  F7  F9  FA  FC  FF "},
        HexCase{"OnlyClockGivesNothing", {0xF8, 0xFE, 0xF8}, kPadded, kSkip, ""},
        HexCase{"NoBytes", {}, kTight, kShow, ""}),
    [](const testing::TestParamInfo<HexCase>& info) { return info.param.name; });

TEST(HexBytesTest, DefaultsToTheTightLayoutShowingEverything) {
  const Bytes bytes = {0xFE, 0x41};
  EXPECT_EQ(HexBytes(bytes.data(), 2), " FE 41");
}

TEST(HexBytesTest, ShowsOnlyTheCountGiven) {
  const Bytes bytes = {0x01, 0x02, 0x03};
  EXPECT_EQ(HexBytes(bytes.data(), 2, HexLayout::Padded), " 01  02 ");
}

}  // namespace

}  // namespace telvano
