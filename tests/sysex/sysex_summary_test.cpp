/*
 * Runs small byte strings through SummarizeSysex and checks what comes back, mostly as the text
 * SummaryLines makes of it. Some tests compare the whole list of lines, others look for one line
 * in it or read fields of SysexSummary directly. FirstBlockEnd and ManufacturerLabel are called on
 * their own, without a summary. Most data is put together from a few constant blocks, so the byte
 * totals and block numbers in the expected text follow from the size and order of those blocks,
 * and changing a constant changes several expectations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sysex/manufacturer_ids.h"
#include "sysex/sysex_summary.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Parts need not be whole blocks: the cases also pass stray bytes and blocks without an F7, to put
// a break in the framing exactly at a seam.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Public example blocks: a correct Roland DT1 (GS reset), the same with one
// data byte changed, a correct Yamaha bulk dump of three data bytes.
const Bytes kRolandGood = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
// With 7E in place of 7F the sum 40 + 00 + 7E + 00 + 41 is FFh, which is not a multiple of 80h.
const Bytes kRolandBad = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7E, 0x00, 0x41, 0xF7};
const Bytes kYamahaGood = {0xF0, 0x43, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x7A, 0xF7};
// The bytes 01 02 03 7A still add up to 80h. What makes the block wrong is the declared count, 5
// where 3 data bytes follow.
const Bytes kYamahaBadCount = {0xF0, 0x43, 0x00, 0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x7A, 0xF7};
// Eight bytes in a format whose checksum is not judged, so it adds to the byte and block totals
// without touching the verdict lines.
const Bytes kKorg = {0xF0, 0x42, 0x30, 0x35, 0x40, 0x00, 0x01, 0xF7};

struct SummaryCase {
  const char* name;
  Bytes data;
  Lines lines;
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, DescribesTheData) {
  const SummaryCase& c = GetParam();
  // The whole list is compared, so a line too many, a changed order or a lost blank at either end
  // of a line fails the case.
  EXPECT_EQ(SummaryLines(SummarizeSysex(c.data.data(), c.data.size())), c.lines);
}

// The totals count every byte handed in, stray ones too: 2 + 8 + 1 + 8 + 1 = 20, of which 4 lie
// outside the blocks. Where a block has a wrong checksum, the correct ones are not mentioned, as
// with kRolandGood in front of two wrong blocks. A block that is cut short does not suppress that
// line.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SummaryTest,
    ::testing::Values(
        SummaryCase{"OneCorrectRolandBlock",
                    kRolandGood,
                    {" 11 bytes in 1 block (Roland 41h) ", " Checksums correct in 1 block "}},
        SummaryCase{"OneDataByteChanged",
                    kRolandBad,
                    {" 11 bytes in 1 block (Roland 41h) ", " Checksum wrong in block 1 "}},
        // Makers are named once each, in the order they first appear; a
        // format without a checksum is not mentioned in the verdict.
        SummaryCase{"MakersInOrderOnce",
                    Join({kYamahaGood, kKorg, kRolandGood, kYamahaGood}),
                    {" 41 bytes in 4 blocks (Yamaha 43h, Korg 42h, Roland 41h) ",
                     " Checksums correct in 3 blocks "}},
        SummaryCase{"WrongByteCountInSecondBlock",
                    Join({kRolandGood, kYamahaBadCount, kRolandBad}),
                    {" 33 bytes in 3 blocks (Roland 41h, Yamaha 43h) ",
                     " Checksum wrong in block 2 ", " Checksum wrong in block 3 "}},
        SummaryCase{"OnlyUncheckedFormats",
                    kKorg,
                    {" 8 bytes in 1 block (Korg 42h) "}},
        SummaryCase{"ThreeByteIds",
                    {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7, 0xF0, 0x00, 0x20, 0x7A, 0x01, 0xF7},
                    {" 12 bytes in 2 blocks (Access Music 00 20 33h, unknown 00 20 7Ah) "}},
        SummaryCase{"NonCommercialIsUnknown",
                    {0xF0, 0x7D, 0x01, 0xF7},
                    {" 4 bytes in 1 block (unknown 7Dh) "}},
        SummaryCase{"BytesBetweenAndAroundBlocks",
                    Join({{0x90, 0x3C}, kKorg, {0x05}, kKorg, {0xFE}}),
                    {" 20 bytes in 2 blocks (Korg 42h) ", " 4 bytes outside SysEx blocks "}},
        // A new F0 before the F7 cuts the first block; the second one still
        // counts and is checked.
        SummaryCase{"CutByNewF0",
                    Join({{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40}, kRolandGood}),
                    {" 17 bytes in 2 blocks (Roland 41h) ", " Block 1 is cut short ",
                     " Checksums correct in 1 block "}},
        SummaryCase{"NoF7AtTheEnd",
                    Join({kYamahaGood, {0xF0, 0x43, 0x00, 0x00, 0x00}}),
                    {" 16 bytes in 2 blocks (Yamaha 43h) ", " Block 2 is cut short ",
                     " Checksums correct in 1 block "}},
        SummaryCase{"NoBlockAtAll",
                    {0x01, 0x02, 0x03},
                    {" 3 bytes in 0 blocks (none) ", " 3 bytes outside SysEx blocks "}},
        // The ID is read past real-time bytes, as the checksum is.
        SummaryCase{"ClockBeforeTheId",
                    {0xF0, 0xF8, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                    {" 12 bytes in 1 block (Roland 41h) ", " Checksums correct in 1 block "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryListTest, ListsTenWrongBlocksThenCountsTheRest) {
  Bytes data;
  for (int i = 0; i < 13; ++i) data.insert(data.end(), kRolandBad.begin(), kRolandBad.end());
  const Lines lines = SummaryLines(SummarizeSysex(data.data(), data.size()));
  // One line of totals, ten for the blocks listed by number and one for the remaining 13 - 10 = 3.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], " Checksum wrong in block 1 ");
  EXPECT_EQ(lines[10], " Checksum wrong in block 10 ");
  EXPECT_EQ(lines[11], " ... 3 more blocks with a wrong checksum ");
}

Bytes Repeat(const Bytes& block, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), block.begin(), block.end());
  return out;
}

// Each counted line says "1 byte", "1 block" at one, and keeps its plural
// text at every other count, none included.
struct CountCase {
  const char* name;
  Bytes data;
  std::string line;  // one of the summary's lines
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside CountCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountWordingTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountWordingTest, SingularOnlyAtOne) {
  const CountCase& c = GetParam();
  const Lines lines = SummaryLines(SummarizeSysex(c.data.data(), c.data.size()));
  // The lines are put in brackets for the failure message, so that the blanks at their ends can be
  // seen.
  std::string all;
  for (const std::string& line : lines) all += "[" + line + "]";
  EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << all;
}

const Bytes kCut = {0xF0, 0x01};  // a block that the next F0 cuts short

// A lone F0 is already a block, but one without a maker, hence "(none)". Eleven copies of kCut
// give eleven cut blocks, the last one cut by the F0 of kKorg: ten are listed and "1 more" is
// left. Eleven copies of kRolandBad reach the same limit for wrong checksums.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountWordingTest,
    ::testing::Values(
        CountCase{"OneByteNoBlock", {0x05}, " 1 byte in 0 blocks (none) "},
        CountCase{"OneByteOutside", {0x05}, " 1 byte outside SysEx blocks "},
        CountCase{"OneByteOneBlock", {0xF0}, " 1 byte in 1 block (none) "},
        CountCase{"BytesInOneBlock", kKorg, " 8 bytes in 1 block (Korg 42h) "},
        CountCase{"TwoBytesOutside", Join({{0x05}, kKorg, {0x06}}), " 2 bytes outside SysEx blocks "},
        CountCase{"TwoBlocks", Join({kKorg, kKorg}), " 16 bytes in 2 blocks (Korg 42h) "},
        CountCase{"OneCorrect", kRolandGood, " Checksums correct in 1 block "},
        CountCase{"TwoCorrect", Join({kRolandGood, kYamahaGood}), " Checksums correct in 2 blocks "},
        CountCase{"OneMoreCutShort", Join({Repeat(kCut, 11), kKorg}),
                  " ... 1 more block is cut short "},
        CountCase{"TwoMoreCutShort", Join({Repeat(kCut, 12), kKorg}),
                  " ... 2 more blocks are cut short "},
        CountCase{"OneMoreWrong", Repeat(kRolandBad, 11), " ... 1 more block with a wrong checksum "},
        CountCase{"TwoMoreWrong", Repeat(kRolandBad, 12),
                  " ... 2 more blocks with a wrong checksum "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryListTest, ManyMakersEndWithAnEllipsis) {
  Bytes data;
  // Ten blocks with ten different IDs, 01 to 0A. There must be more of them than
  // kMaxManufacturers, or moreManufacturers would stay false; raising that limit means adding IDs
  // here.
  for (uint8_t id = 0x01; id <= 0x0A; ++id) data.insert(data.end(), {0xF0, id, 0xF7});
  const SysexSummary s = SummarizeSysex(data.data(), data.size());
  EXPECT_EQ(s.manufacturerCount, SysexSummary::kMaxManufacturers);
  EXPECT_TRUE(s.moreManufacturers);
  const std::string first = SummaryLines(s)[0];
  // The expected end of the list shows that the first makers are kept and the later ones, 09 and
  // 0A, give way to the dots.
  EXPECT_NE(first.find("Kurzweil 07h, Fender 08h, ...) "), std::string::npos) << first;
}

struct FramingCase {
  const char* name;
  Bytes data;
  bool startsWithF0;
  // True for an F7 anywhere in the data, even one that closes no block, as the LoneF7 case shows.
  bool hasF7;
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, SeesStartAndEnd) {
  const FramingCase& c = GetParam();
  const SysexSummary s = SummarizeSysex(c.data.data(), c.data.size());
  EXPECT_EQ(s.startsWithF0, c.startsWithF0);
  EXPECT_EQ(s.hasF7, c.hasF7);
}

// For the empty case data() may be a null pointer with size 0, and both flags must come out false.
INSTANTIATE_TEST_SUITE_P(Data, FramingTest,
                         ::testing::Values(FramingCase{"Block", kKorg, true, true},
                                           FramingCase{"LeadingByte", Join({{0x00}, kKorg}), false,
                                                       true},
                                           FramingCase{"NoEnd", {0xF0, 0x42, 0x30}, true, false},
                                           FramingCase{"LoneF7", {0x01, 0xF7}, false, true},
                                           FramingCase{"Empty", {}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is a position one past the F7, so it can serve as a length: the F7 of kKorg is byte 7
// and the result is 8, whatever follows. Without an F7 it is the full size, here 3.
TEST(FirstBlockEndTest, EndsAfterTheFirstF7OrAtTheEnd) {
  const Bytes two = Join({kKorg, kRolandGood});
  EXPECT_EQ(FirstBlockEnd(two.data(), two.size()), kKorg.size());
  const Bytes open = {0xF0, 0x01, 0x02};
  EXPECT_EQ(FirstBlockEnd(open.data(), open.size()), open.size());
}

struct LabelCase {
  ManufacturerId id;
  const char* label;
};

// Each ID is its bytes and then its length. Bytes not written are zero, which is why the ID of
// length 0 reads "unknown 00h". The length decides how many bytes are matched and printed.
TEST(ManufacturerLabelTest, NamesWithHexId) {
  const LabelCase cases[] = {
      {{{0x41}, 1}, "Roland 41h"},
      {{{0x43}, 1}, "Yamaha 43h"},
      {{{0x42}, 1}, "Korg 42h"},
      {{{0x7D}, 1}, "unknown 7Dh"},
      {{{0x00, 0x20, 0x29}, 3}, "Focusrite/Novation 00 20 29h"},
      {{{0x00, 0x00, 0x0E}, 3}, "Alesis 00 00 0Eh"},
      // A one-byte ID never matches an extended one that starts alike.
      {{{0x00, 0x41, 0x00}, 3}, "unknown 00 41 00h"},
      // No ID at all still names a byte.
      {{{}, 0}, "unknown 00h"},
  };
  for (const LabelCase& c : cases) EXPECT_EQ(ManufacturerLabel(c.id), c.label);
}

}  // namespace

}  // namespace telvano
