// The table's reader: a refused line is named with its number and the rest
// still loads; an entry that lacks what it needs is left out by name.
#include "synths/synth_table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synths/synth_table.h"

namespace telvano {

namespace {

constexpr const char* kGood =
    "[ab1]\n"
    "maker = Maker\n"
    "model = AB-1\n"
    "holds = bank\n"
    "request = F0 41 1n 14 11 00 00 00 00 00 40 ?? F7\n"
    "blocks = 2\n"
    "bytes = 100 98\n"
    "header = F0 7D .. 0n\n";

struct BadLine {
  const char* name;
  const char* line;     // put after the good entry's fields, as line 9
  const char* because;  // part of the problem's text
};

class RefusedLine : public ::testing::TestWithParam<BadLine> {};

// Exactly one problem is expected because the added line is an unknown field, a malformed line, a
// repeat or a field the entry can do without. The good entry still has what it needs and must
// load.
TEST_P(RefusedLine, IsNamedWithItsNumberAndTheEntryStillLoads) {
  const BadLine& c = GetParam();
  const std::string text = std::string(kGood) + c.line + "\n";
  const SynthTableText parsed = ParseSynthTable(text, "mine.txt");
  ASSERT_EQ(parsed.problems.size(), 1u) << ::testing::PrintToString(parsed.problems);
  // rfind with position 0 can match only at the start, so this checks that the problem begins with
  // the file name and line number.
  EXPECT_EQ(parsed.problems[0].rfind("mine.txt line 9: ", 0), 0u) << parsed.problems[0];
  EXPECT_NE(parsed.problems[0].find(c.because), std::string::npos) << parsed.problems[0];
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].key, "ab1");
}

// The value 5001 lies one past the upper limit of 5000, so it pins the edge of the range. The
// names given here become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLine,
    ::testing::Values(BadLine{"UnknownField", "colour = red", "unknown field 'colour'"},
                      BadLine{"NoEquals", "just words", "not 'field = value'"},
                      BadLine{"Twice", "maker = Other", "'maker' given twice"},
                      BadLine{"BadNumber", "pause-ms = soon", "pause-ms: not a whole number"},
                      BadLine{"PaceTooLong", "chunk-delay-ms = 5001", "from 0 to 5000"},
                      BadLine{"BadAlias", "aliases = AB-1", "alias 'AB-1'"},
                      BadLine{"ShortIdentity", "identity = 41 00 00", "5 bytes"},
                      BadLine{"BadConfidence", "confidence = sure", "not checked, one-source or partly"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadValue {
  const char* name;
  const char* field;  // replaces the good entry's line of this field
  const char* value;
  const char* because;
};

class RefusedValue : public ::testing::TestWithParam<BadValue> {};

// A required field refused leaves the entry without it: the field's line
// and the entry's are both named.
TEST_P(RefusedValue, NamesTheLineAndLeavesTheEntryOut) {
  const BadValue& c = GetParam();
  std::string text = kGood;
  // Starting the search with a newline matches the field at the start of a line only. The field
  // must be one that kGood has, since the position found is used without a check.
  const std::string start = std::string("\n") + c.field + " = ";
  const auto at = text.find(start) + 1;
  text.replace(at, text.find('\n', at) - at, std::string(c.field) + " = " + c.value);
  const SynthTableText parsed = ParseSynthTable(text, "mine.txt");
  // The order matters: the refused value comes first, then the entry that lacks the field because
  // of it.
  ASSERT_EQ(parsed.problems.size(), 2u) << ::testing::PrintToString(parsed.problems);
  EXPECT_NE(parsed.problems[0].find(c.because), std::string::npos) << parsed.problems[0];
  EXPECT_NE(parsed.problems[1].find("mine.txt line 1: [ab1] is left out: it lacks " + std::string(c.field)),
            std::string::npos)
      << parsed.problems[1];
  EXPECT_TRUE(parsed.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValue,
    ::testing::Values(BadValue{"OddDigits", "request", "F0 7D 123 F7", "byte 3 (123) is not two digits"},
                      BadValue{"NotHex", "request", "F0 4G F7", "byte 2 (4G) is not hex"},
                      BadValue{"NoF0", "request", "43 20 09 F7", "begin with F0"},
                      BadValue{"Unframed", "request", "F0 43 20 09", "not SysEx"},
                      BadValue{"ChecksumNotLast", "request", "F0 41 ?? 10 F7", "checksum before an F7"},
                      BadValue{"ChannelInAStatusByte", "request", "F0 8n F7", "0n to 7n"},
                      BadValue{"AnyByteInARequest", "request", "F0 .. F7", "only in a header"},
                      BadValue{"ChecksumInAHeader", "header", "F0 41 ??", "only in a request"},
                      BadValue{"NoBlocks", "blocks", "0", "from 1"},
                      BadValue{"SizeNotANumber", "bytes", "100 lots", "'lots'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynthTableText, ReadsEveryFieldOfAnEntry) {
  const std::string text = std::string("# a comment\n\n") + kGood +
                           "aliases = ab ab1x\npanel = press it\npause-ms = 30\nchunk-bytes = 16\n"
                           "chunk-delay-ms = 70\nidentity = 7D 01 00 02 00, 00 20 33 01 00 02 00\n"
                           "source = the manual\nconfidence = one-source\nnote = mind it\n";
  const SynthTableText parsed = ParseSynthTable(text, "mine.txt");
  ASSERT_TRUE(parsed.problems.empty()) << ::testing::PrintToString(parsed.problems);
  ASSERT_EQ(parsed.entries.size(), 1u);
  const SynthEntry& e = parsed.entries[0];
  EXPECT_EQ(e.name(), "Maker AB-1 bank");
  EXPECT_EQ(e.aliases, (std::vector<std::string>{"ab", "ab1x"}));
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(e.blocks, 2);
  EXPECT_EQ(e.sizes, (std::vector<long>{100, 98}));
  EXPECT_EQ(e.request->text(), "F0 41 1n 14 11 00 00 00 00 00 40 ?? F7");
  EXPECT_EQ(e.header.text(), "F0 7D .. 0n");
  EXPECT_EQ(e.pace.pauseAfterBlockMs, 30);
  EXPECT_EQ(e.pace.chunkBytes, 16);
  EXPECT_EQ(e.pace.chunkDelayMs, 70);
  EXPECT_EQ(e.identities, (std::vector<std::vector<uint8_t>>{{0x7D, 0x01, 0x00, 0x02, 0x00},
                                                             {0x00, 0x20, 0x33, 0x01, 0x00, 0x02, 0x00}}));
  EXPECT_EQ(e.confidence, Confidence::OneSource);
  EXPECT_EQ(e.panel, "press it");
  EXPECT_STREQ(ChannelMeaning(e), "MIDI channel");
}

TEST(SynthTableText, ABadKeySkipsItsFieldsAndTheNextEntryLoads) {
  const std::string text = "[A-1]\nmaker = x\nbogus\n" + std::string(kGood);
  const SynthTableText parsed = ParseSynthTable(text, "mine.txt");
  ASSERT_EQ(parsed.problems.size(), 1u) << ::testing::PrintToString(parsed.problems);
  EXPECT_EQ(parsed.problems[0], "mine.txt line 1: [A-1]: a key is lowercase letters and digits");
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].line, 4);
}

TEST(SynthTableText, AKeyThatComesTwiceKeepsTheFirst) {
  const std::string text = std::string(kGood) + kGood;
  const SynthTableText parsed = ParseSynthTable(text, "mine.txt");
  ASSERT_EQ(parsed.problems.size(), 1u) << ::testing::PrintToString(parsed.problems);
  EXPECT_EQ(parsed.problems[0], "mine.txt line 9: [ab1] comes twice");
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].line, 1);
}

TEST(SynthTableText, AnEntryWithoutItsFieldsIsLeftOutByName) {
  const SynthTableText parsed = ParseSynthTable("[lone]\nmaker = x\n" + std::string(kGood), "mine.txt");
  ASSERT_EQ(parsed.problems.size(), 1u) << ::testing::PrintToString(parsed.problems);
  // The one field given, maker, is missing from the list, and the other six are all named in one
  // problem instead of six.
  EXPECT_EQ(parsed.problems[0],
            "mine.txt line 1: [lone] is left out: it lacks model, holds, request, blocks, bytes, header");
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].key, "ab1");
}

TEST(SynthTableText, ARequestForAChannelFillsTheNibbleAndTheRolandChecksum) {
  const SynthTableText parsed = ParseSynthTable(
      "[r]\nmaker = Roland\nmodel = D\nholds = x\nrequest = F0 41 0n 14 11 00 01 40 00 00 40 ?? F7\n"
      "blocks = 1\nbytes = 74\nheader = F0 41 0n 14 12\n",
      "t");
  ASSERT_EQ(parsed.entries.size(), 1u) << ::testing::PrintToString(parsed.problems);
  // Channels count from 1, so channel 16 turns 0n into 0F. The checksum covers the six bytes after
  // 0x11: 01 + 40 + 40 is 0x81, whose low seven bits are 1, and 0x80 - 1 gives 0x7F. Had 0x11 been
  // counted in, the result would be 0x6E.
  EXPECT_EQ(SynthRequestBytes(parsed.entries[0], 16),
            (std::vector<uint8_t>{0xF0, 0x41, 0x0F, 0x14, 0x11, 0x00, 0x01, 0x40, 0x00, 0x00, 0x40, 0x7F, 0xF7}));
}

TEST(SynthTable, AnEntryOfTheSameKeyTakesThePlaceOfTheOldOneAndNamesAreLoose) {
  SynthTableText parsed = ParseSynthTable(std::string(kGood) + "aliases = abone\n", "t");
  ASSERT_EQ(parsed.entries.size(), 1u);
  SynthTable table;
  table.add(parsed.entries[0]);
  SynthEntry other = parsed.entries[0];
  // The copy changes only the key, so it still carries the model "AB-1" and the alias "abone". It
  // also sits between the first entry and its replacement, so a replacement put at the end would
  // show in the order.
  other.key = "zz";
  table.add(other);
  SynthEntry replacement = parsed.entries[0];
  replacement.model = "AB-1 mk2";
  table.add(replacement);
  ASSERT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(table.entries()[0].model, "AB-1 mk2") << "in the old one's place";
  // Case, hyphen and space do not count, so "AB-1" meets the key ab1. The second entry still has
  // that very model name, and the first must be found all the same. Both entries hold the alias
  // behind "ab one", and again the first is expected. The addresses are compared only after the
  // last add, since adding may move the entries.
  EXPECT_EQ(table.find("AB-1"), &table.entries()[0]);
  EXPECT_EQ(table.find("ab one"), &table.entries()[0]);
  EXPECT_EQ(table.find("ZZ"), &table.entries()[1]);
  EXPECT_EQ(table.find("ab2"), nullptr);
}

}  // namespace

}  // namespace telvano
