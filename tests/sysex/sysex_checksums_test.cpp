#include <gtest/gtest.h>

#include <vector>

#include "sysex/sysex_checksums.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Verdict = BlockChecksum::Verdict;

// Feeds one block from its F0 to its F7 (both included in the fixture).
Verdict Check(const Bytes& block) {
  BlockChecksum c;
  c.start();
  for (std::size_t i = 1; i + 1 < block.size(); ++i) c.add(block[i]);
  return c.finish();
}

struct ChecksumCase {
  const char* name;
  Bytes block;
  Verdict verdict;
};

class ChecksumTest : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumTest, JudgesTheBlock) { EXPECT_EQ(Check(GetParam().block), GetParam().verdict); }

// Data bytes handed over in runs, as the summary does, of every length from
// one byte to the whole block: the same verdict as byte by byte.
Verdict CheckInRuns(const Bytes& block, std::size_t run) {
  BlockChecksum c;
  c.start();
  std::size_t i = 1;
  while (i + 1 < block.size()) {
    if (block[i] >= 0x80) {
      c.add(block[i++]);
      continue;
    }
    std::size_t end = i;
    while (end + 1 < block.size() && block[end] < 0x80 && end - i < run) ++end;
    c.addData(block.data() + i, end - i);
    i = end;
  }
  return c.finish();
}

TEST_P(ChecksumTest, SameVerdictWhenFedInRuns) {
  const Bytes& block = GetParam().block;
  for (std::size_t run = 1; run <= block.size(); ++run) {
    EXPECT_EQ(CheckInRuns(block, run), GetParam().verdict) << "runs of " << run;
  }
}

// The fixtures are written from the published message layouts; their
// checksum bytes were worked out by hand.
INSTANTIATE_TEST_SUITE_P(
    Formats, ChecksumTest,
    ::testing::Values(
        // Roland DT1, GS reset: 40 00 7F 00 + 41 = 100h.
        ChecksumCase{"RolandGsReset",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                     Verdict::Correct},
        ChecksumCase{"RolandDataByteChanged",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7E, 0x00, 0x41, 0xF7},
                     Verdict::Wrong},
        ChecksumCase{"RolandChecksumByteChanged",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x42, 0xF7},
                     Verdict::Wrong},
        // Three-byte model ID 00 00 3B: 10 00 00 05 + 6B = 80h.
        ChecksumCase{"RolandLongModelId",
                     {0xF0, 0x41, 0x10, 0x00, 0x00, 0x3B, 0x12, 0x10, 0x00, 0x00, 0x05, 0x6B, 0xF7},
                     Verdict::Correct},
        ChecksumCase{"RolandLongModelIdWrong",
                     {0xF0, 0x41, 0x10, 0x00, 0x00, 0x3B, 0x12, 0x10, 0x00, 0x00, 0x06, 0x6B, 0xF7},
                     Verdict::Wrong},
        // RQ1 of an MT-32 (model 16h): address 04 00 00, size 00 00 01.
        ChecksumCase{"RolandRq1",
                     {0xF0, 0x41, 0x10, 0x16, 0x11, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x7B, 0xF7},
                     Verdict::Correct},
        // A timing clock that the line mixed in counts for nothing.
        ChecksumCase{"RolandWithClockInside",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0xF8, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                     Verdict::Correct},
        // A status byte inside a recognised block: damaged, whatever the sum.
        ChecksumCase{"RolandStatusByteInBody",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x90, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                     Verdict::Wrong},
        // Roland commands without a checksum (here 30h) are not judged.
        ChecksumCase{"RolandOtherCommand",
                     {0xF0, 0x41, 0x30, 0x00, 0x01, 0x23, 0x45, 0xF7}, Verdict::NotChecked},
        ChecksumCase{"RolandTooShort", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x41, 0xF7},
                     Verdict::NotChecked},
        // Yamaha bulk dump, 3 data bytes: 01 02 03 + 7A = 80h.
        ChecksumCase{"YamahaBulk",
                     {0xF0, 0x43, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x7A, 0xF7},
                     Verdict::Correct},
        ChecksumCase{"YamahaOtherDevice",
                     {0xF0, 0x43, 0x0F, 0x09, 0x00, 0x03, 0x01, 0x02, 0x03, 0x7A, 0xF7},
                     Verdict::Correct},
        ChecksumCase{"YamahaDataByteChanged",
                     {0xF0, 0x43, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x04, 0x7A, 0xF7},
                     Verdict::Wrong},
        ChecksumCase{"YamahaCountTooLarge",
                     {0xF0, 0x43, 0x00, 0x00, 0x00, 0x04, 0x01, 0x02, 0x03, 0x7A, 0xF7},
                     Verdict::Wrong},
        ChecksumCase{"YamahaCountTooSmall",
                     {0xF0, 0x43, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x7A, 0xF7},
                     Verdict::Wrong},
        // The count's high byte weighs 128: 01 00 is one byte too many here.
        ChecksumCase{"YamahaCountHighByte",
                     {0xF0, 0x43, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x03, 0x7A, 0xF7},
                     Verdict::Wrong},
        // Parameter changes (1n) and the newer model format 7F are left alone.
        ChecksumCase{"YamahaParameterChange",
                     {0xF0, 0x43, 0x10, 0x01, 0x1B, 0x05, 0xF7}, Verdict::NotChecked},
        ChecksumCase{"YamahaModelFormat",
                     {0xF0, 0x43, 0x00, 0x7F, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0xF7},
                     Verdict::NotChecked},
        ChecksumCase{"KorgHasNone", {0xF0, 0x42, 0x30, 0x35, 0x40, 0x00, 0x01, 0xF7},
                     Verdict::NotChecked},
        ChecksumCase{"ExtendedIdHasNone", {0xF0, 0x00, 0x20, 0x33, 0x12, 0x00, 0xF7},
                     Verdict::NotChecked},
        ChecksumCase{"EmptyBlock", {0xF0, 0xF7}, Verdict::NotChecked}),
    [](const auto& info) { return std::string(info.param.name); });

// The count spans two 7-bit bytes: 01 00 is 128 data bytes.
TEST(ChecksumLongYamahaTest, CountsPastOneSevenBitByte) {
  Bytes block = {0xF0, 0x43, 0x00, 0x09, 0x01, 0x00};
  Bytes data(128, 0x00);
  data[17] = 0x05;
  block.insert(block.end(), data.begin(), data.end());
  block.push_back(0x7B);
  block.push_back(0xF7);
  EXPECT_EQ(Check(block), Verdict::Correct);
  block.insert(block.begin() + 6, 0x00);  // one data byte more than declared
  EXPECT_EQ(Check(block), Verdict::Wrong);
}

// One checker serves block after block: start() forgets the last one.
TEST(ChecksumReuseTest, StartForgetsThePreviousBlock) {
  BlockChecksum c;
  c.start();
  for (uint8_t b : {0x43, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x04, 0x7A}) c.add(b);
  EXPECT_EQ(c.finish(), Verdict::Wrong);
  c.start();
  for (uint8_t b : {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41}) c.add(b);
  EXPECT_EQ(c.finish(), Verdict::Correct);
}

}  // namespace

}  // namespace telvano
