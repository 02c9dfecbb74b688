/*
 * Checks how the simulator's command line becomes an options record: values, defaults, limits, and
 * options that depend on one another. Nearly every test goes through parse(), then reads the error
 * before the options, since an empty error is what marks success. Refusals are checked by their
 * message, which has to name the option at fault. The last test ties the usage text to the parser,
 * so that the two cannot drift apart on option names.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "synth_sim/core/options.h"

namespace telvano::synth_sim {
namespace {

// Lets a test write its arguments as a braced list. The views only borrow their text, so the
// strings behind them must outlive the call.
ParseResult parse(std::vector<std::string_view> args) { return parse_options(args); }

// A number ending in x multiplies MIDI's 3125 bytes/s, so 2.5x is 7812.5, while a bare number is
// the rate itself.
TEST(Options, RatesAreMidiMultiplesFlatOutOrBytesPerSecond) {
  const std::pair<const char*, double> good[] = {
      {"midi", 3125}, {"10x", 31250}, {"2.5x", 7812.5}, {"1x", 3125}, {"max", 0}, {"9600", 9600}};
  for (auto [text, rate] : good) {
    ASSERT_TRUE(parse_rate(text).has_value()) << text;
    EXPECT_DOUBLE_EQ(*parse_rate(text), rate) << text;
  }
  // Zero is refused in both forms although max yields 0, so flat out has to be asked for by name.
  // The nan, inf and 1e99 entries are spellings a floating-point parser can accept, hence the need
  // to rule them out separately.
  for (const char* bad : {"", "x", "0x", "0", "-1", "-2x", "fast", "10 x", "nanx", "inf", "1e99"})
    EXPECT_FALSE(parse_rate(bad).has_value()) << "'" << bad << "'";
}

TEST(Options, DefaultsAreOneMidiBlockAndReportsAfterASecond) {
  const auto r = parse({});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.block_sizes, std::vector<std::size_t>{1024});
  EXPECT_EQ(r.options.bytes_per_second, 3125);
  EXPECT_EQ(r.options.idle, Millis(1000));
  EXPECT_FALSE(r.options.dump_after_s.has_value());
  EXPECT_EQ(r.options.clock, Millis(0));
  EXPECT_EQ(r.options.sensing, Millis(0));
}

// A block count and a block size combine, so 3 and 100 give three blocks of 100 bytes, and
// whichever is left out keeps its default. A size list sets each block by itself.
TEST(Options, ValuesComeSeparateOrAfterAnEqualsSign) {
  struct Case {
    std::vector<std::string_view> args;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {{"--blocks", "3", "--block-size", "100"}, {100, 100, 100}},
      {{"--blocks=2"}, {1024, 1024}},
      {{"--block-size=3"}, {3}},
      {{"--sizes", "100,2000,3"}, {100, 2000, 3}},
      {{"--sizes=5"}, {5}},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.args);
    ASSERT_EQ(r.error, "") << c.args[0];
    EXPECT_EQ(r.options.block_sizes, c.sizes) << c.args[0];
  }

  const auto r = parse({"--dump-after=1.5", "--rate", "10x", "--clock", "--sensing-ms=250", "--gap-ms", "0",
                        "--idle-ms", "200", "--quit-after-ms", "5000", "--exit-after-report", "--expect", "a.syx"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.dump_after_s, 1.5);
  EXPECT_EQ(r.options.bytes_per_second, 31250);
  // Given without a value, --clock means a tick every 20 ms.
  EXPECT_EQ(r.options.clock, Millis(20));
  EXPECT_EQ(r.options.sensing, Millis(250));
  EXPECT_EQ(r.options.gap, Millis(0));
  EXPECT_EQ(r.options.idle, Millis(200));
  EXPECT_EQ(r.options.quit_after, Millis(5000));
  EXPECT_TRUE(r.options.exit_after_report);
  EXPECT_EQ(r.options.expect, "a.syx");
  // Plain --dump is a dump after zero seconds, which is distinct from the unset value that means
  // no dump was asked for.
  EXPECT_EQ(parse({"--dump"}).options.dump_after_s, 0.0);
}

TEST(Options, MistakesAreRefusedWithTheOptionNamed) {
  struct Case {
    std::vector<std::string_view> args;
    // Only a part of the message, so the wording around it can change without breaking the row.
    const char* error_part;
  };
  // Several rows sit right at a limit: a block needs 3 bytes, so 2 is refused; a buffer of 1048577
  // is one byte over 1 << 20. Others are fine alone but not together: 100000 blocks of 1000 bytes
  // would make a 100,000,000-byte dump.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--idle-ms"}, "--idle-ms needs a value"},
      {{"--dump=1"}, "--dump takes no value"},
      {{"--block-size", "2"}, "--block-size"},
      {{"--blocks", "0"}, "--blocks"},
      {{"--sizes", "100,,3"}, "--sizes"},
      {{"--sizes", "100,"}, "--sizes"},
      {{"--rate", "fast"}, "--rate"},
      {{"--idle-ms", "0"}, "--idle-ms"},
      {{"--gap-ms", "-5"}, "--gap-ms"},
      {{"--dump-after", "-1"}, "--dump-after"},
      {{"--write-size", "0"}, "--write-size"},
      {{"--expect="}, "--expect"},
      {{"--sizes", "100", "--blocks", "2"}, "--sizes replaces"},
      {{"--blocks", "100000", "--block-size", "1000"}, "too large"},
      {{"--answer-memory", "F0 F8 F7"}, "bad value for --answer-memory"},
      {{"--answer-memory", "F0 43", "--bend-block", "0"}, "bad value for --bend-block"},
      {{"--buffer", "0"}, "bad value for --buffer"},
      {{"--buffer", "1048577"}, "bad value for --buffer"},
      {{"--buffer", "16", "--buffer-rate", "0"}, "bad value for --buffer-rate"},
      {{"--buffer", "16", "--buffer-rate", "2.5"}, "bad value for --buffer-rate"},
      {{"--protect"}, "needs --answer-memory"},
      {{"--bend-block", "1"}, "needs --answer-memory"},
      {{"--buffer-rate", "250"}, "--buffer-rate needs --buffer"},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.args);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.args[0] << " gave '" << r.error << "'";
  }
}

TEST(Options, AnswerTakesHexRequestsWithBlanksAnywhereInEitherCase) {
  const std::vector<std::uint8_t> request = {0xF0, 0x43, 0x20, 0x09, 0xF7};
  // Digits are paired after the blanks are taken out, so a blank may even split a byte: "F043200
  // 9F7" still gives 20 09.
  for (std::string_view text : {"F0 43 20 09 F7", "f0432009f7", "F043200 9F7", "  F0\t43 20 09 f7 "}) {
    const auto r = parse({"--answer", text});
    ASSERT_EQ(r.error, "") << text;
    EXPECT_EQ(r.options.answer, request) << text;
  }
  EXPECT_EQ(parse({"--answer=7e"}).options.answer, std::vector<std::uint8_t>{0x7E});
  EXPECT_TRUE(parse({}).options.answer.empty());

  // A real-time byte is skipped while listening, so a request holding one
  // could never be heard.
  for (std::string_view bad : {"", " ", "F0 4", "F0 G3 F7", "0xF0", "F0,43", "F0 43 F8 F7", "FF"}) {
    const auto r = parse({"--answer", bad});
    // The message quotes the text exactly as given, so even an empty value can be seen in it.
    EXPECT_EQ(r.error, "bad value for --answer: '" + std::string(bad) + "'") << bad;
  }
  EXPECT_EQ(parse({"--answer"}).error, "--answer needs a value");
}

TEST(Options, IdentityTakesOneWholeReply) {
  const auto r = parse({"--identity", "F0 7E 00 06 02 42 19 00 08 00 07 01 01 00 F7"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.identity.size(), 15u);
  EXPECT_EQ(r.options.identity[5], 0x42);
  EXPECT_TRUE(parse({}).options.identity.empty()) << "no answer unless given";
  // In turn: no F0 at the start, no F7 at the end, half a byte left over, and a lone F0 that
  // cannot be both start and end.
  for (std::string_view bad : {"7E 00 06 02 F7", "F0 7E 00", "F0 F7 0", "F0"}) {
    EXPECT_EQ(parse({"--identity", bad}).error, "bad value for --identity: '" + std::string(bad) + "'") << bad;
  }
}

// The upper limit is 86,400,000 ms, one day. An unset gap and a gap of 0 are different values, so
// the option has to stay optional rather than default to zero.
TEST(Options, MinGapIsGivenInWholeMilliseconds) {
  EXPECT_FALSE(parse({}).options.min_gap.has_value()) << "no dropping unless asked";
  const std::pair<std::vector<std::string_view>, Millis> good[] = {
      {{"--min-gap-ms", "50"}, Millis(50)}, {{"--min-gap-ms=0"}, Millis(0)}, {{"--min-gap-ms", "86400000"}, Millis(86400000)}};
  for (const auto& [args, gap] : good) {
    const auto r = parse(args);
    ASSERT_EQ(r.error, "") << args[0];
    EXPECT_EQ(r.options.min_gap, gap) << args[0];
  }
  for (std::string_view bad : {"-1", "1.5", "50ms", "", "86400001"})
    EXPECT_EQ(parse({"--min-gap-ms", bad}).error, "bad value for --min-gap-ms: '" + std::string(bad) + "'") << bad;
  EXPECT_EQ(parse({"--min-gap-ms"}).error, "--min-gap-ms needs a value");
}

// Protecting, bending and the buffer rate each need the feature they modify, so all of them are
// given together here.
TEST(Options, MemoryAndInputBufferAreOffUnlessAsked) {
  const auto none = parse({});
  ASSERT_EQ(none.error, "");
  EXPECT_TRUE(none.options.answer_memory.empty());
  EXPECT_FALSE(none.options.protect);
  EXPECT_FALSE(none.options.bend_block.has_value());
  EXPECT_FALSE(none.options.buffer.has_value());

  const auto r = parse({"--answer-memory", "f0 43 20 09 F7", "--protect", "--bend-block=3", "--buffer", "16",
                        "--buffer-rate", "250"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.answer_memory, (std::vector<std::uint8_t>{0xF0, 0x43, 0x20, 0x09, 0xF7}));
  EXPECT_TRUE(r.options.answer.empty()) << "the dump's request stays apart";
  EXPECT_TRUE(r.options.protect);
  EXPECT_EQ(r.options.bend_block, 3u);
  EXPECT_EQ(r.options.buffer, 16u);
  EXPECT_EQ(r.options.buffer_rate, 250u);

  // Emptied at MIDI's pace unless told otherwise.
  EXPECT_EQ(parse({"--buffer", "256"}).options.buffer_rate, 3125u);
}

TEST(Options, EveryOptionInTheUsageTextIsKnown) {
  const std::string usage = usage_text();
  std::set<std::string> seen;
  for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    // Counts only a "--" at the start of a word. Testing for at > 0 first keeps the look back
    // inside the string, and the cast is needed because isspace is undefined for negative char
    // values.
    if (at > 0 && !std::isspace(static_cast<unsigned char>(usage[at - 1]))) continue;
    // The name stops at the first character that is not a lower-case letter or hyphen. If it runs
    // to the end of the text, end is npos and substr takes what is left.
    const auto end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    seen.insert(usage.substr(at, end - at));
  }
  // Without a minimum, a scan that found nothing would let the loop below pass without checking
  // anything.
  EXPECT_GE(seen.size(), 20u);
  for (const auto& name : seen) {
    const std::string_view arg = name;
    // Each name is parsed alone, so many fail for want of a value or a companion option. That is
    // fine here: only an unknown name counts against the usage text.
    const auto r = parse({arg});
    EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace telvano::synth_sim
