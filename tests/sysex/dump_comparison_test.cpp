// Two dumps compared block by block: which block differs, where, and what
// counts as a difference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysex/dump_comparison.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Kind = BlockDifference::Kind;

// The parts are joined with nothing between them, so a block's number in the expected results is
// its place in the list, counted from 1.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The three blocks share bytes 0 to 3 and differ from byte 4 to 6, counting the F0 as byte 0. Byte
// 2 is the device byte, so a change there is judged apart from the rest.
const Bytes kA = {0xF0, 0x43, 0x00, 0x09, 0x10, 0x11, 0x12, 0xF7};
const Bytes kB = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x21, 0x22, 0xF7};
const Bytes kC = {0xF0, 0x43, 0x00, 0x09, 0x30, 0x31, 0x32, 0xF7};

// The block is taken by value, so the shared constants stay as they are. The index is not checked
// and must lie inside the block.
Bytes With(Bytes block, std::size_t at, uint8_t value) {
  block[at] = value;
  return block;
}

struct Case {
  const char* name;
  Bytes first;
  Bytes second;
  // One entry per difference: kind, block, offset (Differs only).
  std::vector<std::tuple<Kind, int, std::size_t>> expected;
  // Kept apart from the length of expected, because a DeviceByteOnly entry is listed but adds
  // nothing here.
  int counted;
};

class CompareDumpsTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareDumpsTest, FindsEachDifferingBlock) {
  const Case& c = GetParam();
  const DumpComparison result = CompareDumps(c.first, c.second);
  std::vector<std::tuple<Kind, int, std::size_t>> got;
  for (const auto& d : result.differences) {
    // For kinds other than Differs the offset is replaced by 0, so the table writes 0 there and
    // the test does not pin what CompareDumps leaves in that field.
    got.emplace_back(d.kind, d.block, d.kind == Kind::Differs ? d.offset : 0);
  }
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(result.counted(), c.counted);
  // Equality has to follow the count, not the list: with only a device byte changed there is one
  // entry, yet counted() is 0 and equal() is true.
  EXPECT_EQ(result.equal(), c.counted == 0);
}

// Offsets run from the block's own F0, not from the start of the dump. In the shorter block, byte
// 5 holds F7 where kB has 21, so the result is block 2, offset 5. With bytes 2 and 6 both changed,
// the offset is 6, since the device byte is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareDumpsTest,
    ::testing::Values(
        Case{"Equal", Join({kA, kB, kC}), Join({kA, kB, kC}), {}, 0},
        Case{"EmptyBoth", {}, {}, {}, 0},
        Case{"SecondBlockDiffersAtItsFifthByte", Join({kA, kB, kC}),
             Join({kA, With(kB, 5, 0x7F), kC}), {{Kind::Differs, 2, 5}}, 1},
        Case{"EveryBlockDiffers", Join({kA, kB}), Join({With(kA, 4, 0), With(kB, 6, 0)}),
             {{Kind::Differs, 1, 4}, {Kind::Differs, 2, 6}}, 2},
        Case{"DeviceByteAloneIsSaidNotCounted", Join({kA, kB}), Join({kA, With(kB, 2, 0x05)}),
             {{Kind::DeviceByteOnly, 2, 0}}, 0},
        Case{"DeviceByteAndMoreIsADifferencePastIt", Join({kA}),
             Join({With(With(kA, 2, 0x05), 6, 0x00)}), {{Kind::Differs, 1, 6}}, 1},
        Case{"AnswerMissesTheLastBlocks", Join({kA, kB, kC}), Join({kA}),
             {{Kind::Missing, 2, 0}, {Kind::Missing, 3, 0}}, 2},
        Case{"AnswerHasAnExtraBlock", Join({kA}), Join({kA, kB}), {{Kind::Extra, 2, 0}}, 1},
        Case{"NothingAnswered", Join({kA}), {}, {{Kind::Missing, 1, 0}}, 1},
        // A block that lost bytes on the way is shorter: it differs where the
        // loss begins, and the blocks after it still line up.
        Case{"ShorterBlockDiffersWhereItLostBytes", Join({kA, kB, kC}),
             Join({kA, Bytes{0xF0, 0x43, 0x00, 0x09, 0x20, 0xF7}, kC}), {{Kind::Differs, 2, 5}},
             1},
        // A block cut off by the next F0 is a block of its own.
        Case{"BlockCutShortByANewF0", Join({kA, kB}),
             Join({Bytes{0xF0, 0x43, 0x00, 0x09}, kB}), {{Kind::Differs, 1, 4}}, 1},
        // Bytes outside blocks belong to none.
        Case{"BytesOutsideBlocksAreNotCompared", Join({kA, kB}),
             Join({Bytes{0x01, 0x02}, kA, Bytes{0x33}, kB}), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DumpComparison, ReportsTheTwoBytesAndARolandAddress) {
  // A D-50 DT1 block: model 14, address 02 01 00, then its data.
  const Bytes d50 = {0xF0, 0x41, 0x00, 0x14, 0x12, 0x02, 0x01, 0x00, 0x10, 0x20, 0x4D, 0xF7};
  // A JV-1080 DT1 block: model 6A with a four-byte address.
  const Bytes jv = {0xF0, 0x41, 0x10, 0x6A, 0x12, 0x11, 0x00, 0x00, 0x00, 0x05, 0x6A, 0xF7};
  // Byte 9 is a data byte in both blocks, behind the three-byte address (bytes 5 to 7) and the
  // four-byte one (bytes 5 to 8). The checksums are left as they were, so one byte differs in each
  // pair.
  const DumpComparison result =
      CompareDumps(Join({d50, jv, kA}), Join({With(d50, 9, 0x21), With(jv, 9, 0x06), kA}));
  // An ASSERT, because the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(result.differences.size(), 2u);
  EXPECT_EQ(result.differences[0].rolandAddress, "02 01 00");
  EXPECT_EQ(result.differences[0].first, 0x20);
  EXPECT_EQ(result.differences[0].second, 0x21);
  EXPECT_EQ(result.differences[1].rolandAddress, "11 00 00 00");

  const std::vector<std::string> lines = DifferenceLines(result, "written", "the answer");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Block 1 (address 02 01 00) differs from byte 9 on: written 20, the answer 21.");

  // Yamaha blocks carry no address.
  const DumpComparison plain = CompareDumps(kA, With(kA, 5, 0x01));
  ASSERT_EQ(plain.differences.size(), 1u);
  EXPECT_EQ(plain.differences[0].rolandAddress, "");
}

TEST(DumpComparison, LinesNameMissingExtraAndDeviceBlocks) {
  const Bytes shorter = {0xF0, 0x43, 0x00, 0x09, 0x10, 0xF7};
  // Block 1 has 11 at byte 5 where the short block already has its F7. Block 2 is reported in the
  // text although it is not counted.
  const DumpComparison result =
      CompareDumps(Join({kA, With(kB, 2, 0x01), kC}), Join({shorter, kB}));
  EXPECT_EQ(DifferenceLines(result, "a.syx", "b.syx"),
            (std::vector<std::string>{
                "Block 1 differs from byte 5 on: a.syx 11, b.syx F7.",
                "Block 2 differs only in its device byte (byte 2), which is not counted.",
                "Block 3 is missing from b.syx (2 blocks).",
            }));
  const DumpComparison extra = CompareDumps(kA, Join({kA, kB}));
  EXPECT_EQ(DifferenceLines(extra, "a.syx", "b.syx"),
            (std::vector<std::string>{"Block 2 is extra in b.syx (a.syx: 1 block)."}));
  // Four bytes leave F0 43 00 09 with no F7. Byte 4 then exists on one side only, and the line
  // must say so instead of printing a value for the other.
  const DumpComparison ended = CompareDumps(kA, Bytes(kA.begin(), kA.begin() + 4));
  EXPECT_EQ(DifferenceLines(ended, "a.syx", "b.syx"),
            (std::vector<std::string>{
                "Block 1 differs from byte 4 on: a.syx 10, b.syx nothing (its block has ended)."}));
}

}  // namespace

}  // namespace telvano
