// The command line as CLI11 reads it: what each good line asks for, and that
// every mistake ends with the usage status before anything is touched.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/exit_status.h"

namespace telvano {

namespace {

// Splits a command line at whitespace into the argument vector the parser takes, so that a test
// can be written as one readable line. There is no quoting, so an empty argument or one holding a
// blank cannot be expressed. "write a.syx" becomes {"telvano-cli", "write", "a.syx"}.
std::vector<std::string> Args(const std::string& line) {
  // The program name stands first, as in argv, so even the empty line yields one element.
  std::vector<std::string> args{"telvano-cli"};
  std::istringstream in(line);
  for (std::string word; in >> word;) args.push_back(word);
  return args;
}

// One mistaken line and the reason it is wrong. The pointers refer to string literals in the
// table, so nothing has to own them.
struct BadCase {
  const char* line;
  const char* why;
};

// Names the case in the test list by its command line.
void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

// Holds no state; it ties the parameter type to the test below and to the table that is
// instantiated under the same suite name.
class BadArguments : public ::testing::TestWithParam<BadCase> {};

// Runs once for each row of the table. The checks are EXPECT, so a row that fails one of them
// still reports the others.
TEST_P(BadArguments, EndWithTheUsageStatus) {
  const CliParse parse = ParseCliArguments(Args(GetParam().line));
  EXPECT_FALSE(parse.request) << GetParam().why;
  EXPECT_EQ(parse.exitStatus, kExitUsage) << GetParam().why;
  EXPECT_FALSE(parse.err.empty()) << "a mistake is explained on standard error";
  EXPECT_TRUE(parse.out.empty());
}

// The table only asks for some error text; this pins the wording. The -o after the unknown word
// must not draw the complaint to itself.
TEST(UnknownCommand, IsNamed) {
  const CliParse parse = ParseCliArguments(Args("backup -o x.syx"));
  EXPECT_EQ(parse.exitStatus, kExitUsage);
  EXPECT_NE(parse.err.find("Unknown command: backup"), std::string::npos) << parse.err;
}

// Several rows sit one step outside a limit whose last good value is accepted further down: pause
// 5001 against 5000, channel 17 against 16. NaN has its own row because it compares false with
// everything, so a plain "not above zero" test would let it pass. Tests are named by row index,
// since a googletest name cannot hold blanks or dashes; a row inserted in the middle therefore
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(BadCase{"", "no command"}, BadCase{"backup", "unknown command"},
                      BadCase{"dump -p ttyUSB0", "dump without -o"},
                      BadCase{"dump -o x.syx -c midi", "unknown converter"},
                      BadCase{"dump -o x.syx --timeout 0", "a timeout must be positive"},
                      BadCase{"dump -o x.syx --timeout soon", "a timeout is a number"},
                      BadCase{"dump -o x.syx --timeout 1e10", "a timeout the clock cannot hold"},
                      BadCase{"dump -o x.syx --timeout nan", "a timeout that is no number"},
                      BadCase{"dump -o x.syx --timeout inf", "an endless timeout"},
                      BadCase{"write --timeout -3 a.syx", "a negative timeout"},
                      BadCase{"send --chord --timeout 86401", "a timeout beyond a day"},
                      BadCase{"dump -o x.syx --bogus", "unknown option"},
                      BadCase{"write", "write without a file"},
                      BadCase{"write a.syx b.syx", "write takes one file"},
                      BadCase{"write --pause 5001 a.syx", "pause above 5000"},
                      BadCase{"write --pause -1 a.syx", "negative pause"},
                      BadCase{"write --pause x a.syx", "pause not a number"},
                      BadCase{"send", "send without bytes or --chord"},
                      BadCase{"send --chord F0 F7", "both bytes and --chord"},
                      BadCase{"check", "check without files"},
                      BadCase{"ports --multi", "ports takes no port options"},
                      BadCase{"monitor extra", "monitor takes no arguments"},
                      BadCase{"dump -o x.syx --synth tx7 --channel 0", "channel below 1"},
                      BadCase{"dump -o x.syx --synth tx7 --channel 17", "channel above 16"},
                      BadCase{"dump -o x.syx --channel 2", "a channel without --synth"},
                      BadCase{"dump -o x.syx --synth tx7 --request F0F7", "both --synth and --request"},
                      BadCase{"dump -o x.syx --synth tx7 --request-file r.syx", "both --synth and a file"},
                      BadCase{"send --synth tx7 --chord", "both --synth and --chord"},
                      BadCase{"send --synth tx7 F0 F7", "both --synth and bytes"},
                      BadCase{"identify --timeout 0", "identify's timeout must be positive"},
                      BadCase{"synths extra", "synths takes no arguments"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::to_string(info.index); });

// Leaves out --synth and --channel: the table refuses --synth beside --request, and --channel
// without --synth.
TEST(GoodArguments, DumpTakesEveryOption) {
  const CliParse parse = ParseCliArguments(
      Args("dump -p /dev/ttyUSB1 -c rts --multi -o - --force --timeout 2.5 -q --request F0??F7"));
  // ASSERT rather than EXPECT, because the next line dereferences the optional, which is undefined
  // when it is empty.
  ASSERT_TRUE(parse.request) << parse.err;
  const CliRequest& r = *parse.request;
  EXPECT_EQ(r.command, CliCommand::Dump);
  EXPECT_EQ(r.port, std::optional<std::string>("/dev/ttyUSB1"));
  EXPECT_EQ(r.converter, std::optional<ConverterType>(ConverterType::RtsHandshake));
  EXPECT_TRUE(r.multiBlocks);
  EXPECT_EQ(r.output, "-");
  EXPECT_TRUE(r.force);
  EXPECT_TRUE(r.quiet);
  // 2.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(r.timeoutSeconds, std::optional<double>(2.5));
  EXPECT_EQ(r.requestHex, std::optional<std::string>("F0??F7"));
}

// Both must be empty rather than hold a default, or the caller could not tell a value left out
// from one that was given.
TEST(GoodArguments, PortAndConverterStayUnsetForTheSettingsFile) {
  const CliParse parse = ParseCliArguments(Args("monitor"));
  ASSERT_TRUE(parse.request);
  EXPECT_EQ(parse.request->command, CliCommand::Monitor);
  EXPECT_FALSE(parse.request->port);
  EXPECT_FALSE(parse.request->converter);
}

TEST(GoodArguments, ConverterNamesMapToTheirTypes) {
  const std::pair<const char*, ConverterType> table[] = {
      {"cts", ConverterType::CtsHandshake},
      {"rts", ConverterType::RtsHandshake},
      {"usb", ConverterType::VirtualCom}};
  for (const auto& [name, type] : table) {
    // --chord is there only to make the line valid, as send without bytes or --chord is refused.
    const CliParse parse = ParseCliArguments(Args(std::string("send --chord -c ") + name));
    ASSERT_TRUE(parse.request) << name;
    EXPECT_EQ(parse.request->converter, std::optional<ConverterType>(type)) << name;
  }
}

TEST(GoodArguments, WriteSendAndCheck) {
  CliParse parse = ParseCliArguments(Args("write -y --pause 5000 --multi patch.syx"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->command, CliCommand::Write);
  EXPECT_TRUE(parse.request->yes);
  // The highest pause accepted.
  EXPECT_EQ(parse.request->pauseMs, 5000);
  EXPECT_EQ(parse.request->files, std::vector<std::string>{"patch.syx"});

  parse = ParseCliArguments(Args("send F0 43 20 09 F7"));
  ASSERT_TRUE(parse.request) << parse.err;
  // Each byte remains a separate word, in the order given.
  EXPECT_EQ(parse.request->hex, (std::vector<std::string>{"F0", "43", "20", "09", "F7"}));
  EXPECT_FALSE(parse.request->chord);

  parse = ParseCliArguments(Args("check a.syx b.syx"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->files, (std::vector<std::string>{"a.syx", "b.syx"}));
}

// The synthesizer's name comes through as typed, with its capitals and dash. 16 is the top
// channel.
TEST(GoodArguments, SynthChannelIdentifyAndSynths) {
  CliParse parse = ParseCliArguments(Args("dump -o bank.syx --synth TX-81Z --channel 16"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->synth, std::optional<std::string>("TX-81Z"));
  EXPECT_EQ(parse.request->channel, 16);

  // --synth alone is enough for send; it needs neither bytes nor --chord.
  parse = ParseCliArguments(Args("send --synth k1"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->command, CliCommand::Send);
  EXPECT_EQ(parse.request->channel, 1) << "channel 1 unless told";

  parse = ParseCliArguments(Args("identify -p COM3 --timeout 0.5"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->command, CliCommand::Identify);
  EXPECT_EQ(parse.request->timeoutSeconds, std::optional<double>(0.5));

  parse = ParseCliArguments(Args("synths --json"));
  ASSERT_TRUE(parse.request) << parse.err;
  EXPECT_EQ(parse.request->command, CliCommand::Synths);
  EXPECT_TRUE(parse.request->json);
}

// A missing request is therefore not a failure in itself; the exit status tells the two apart.
// "write --help" also shows that help goes before the complaint about a missing file.
TEST(AnsweredAtOnce, HelpAndVersionEndWithZeroOnStandardOutput) {
  for (const char* line : {"--help", "--version", "dump --help", "write --help"}) {
    const CliParse parse = ParseCliArguments(Args(line));
    EXPECT_FALSE(parse.request) << line;
    EXPECT_EQ(parse.exitStatus, kExitDone) << line;
    EXPECT_FALSE(parse.out.empty()) << line;
  }
  EXPECT_EQ(ParseCliArguments(Args("--version")).out, CliVersionLine() + "\n");
  // Pins only the major version, so a minor release leaves this test alone.
  EXPECT_TRUE(CliVersionLine().starts_with("telvano-cli 1."));
}

}  // namespace

}  // namespace telvano
