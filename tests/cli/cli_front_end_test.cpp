// The command line as the core's front end: which log lines become messages,
// where the monitor's lines go, what the questions answer, which outcomes are
// kept, and the progress line fed from the progress events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "cli/console_loop.h"
#include "cli/console_ui_executor.h"
#include "cli/cli_front_end.h"
#include "cli/port_list_output.h"
#include "cli/wake_signal.h"

namespace telvano {

namespace {

// Reads back everything written to the temporary stream so far. The flush pushes out pending
// output before the rewind, and reading to the end leaves the position there, so later writes
// append and a test may call this again to see old and new text together. `c` is an int so that a
// byte FF stays distinct from EOF.
std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

class CliFrontEndTest : public ::testing::Test {
 protected:
  ConsoleUiExecutor executor;
  WakeSignal never;  // an interrupt that never comes
  // Declared after the executor and the signal it is built from, so it is destroyed before them.
  std::unique_ptr<ConsoleLoop> loop;
  std::FILE* messages = std::tmpfile();
  std::FILE* data = std::tmpfile();

  void SetUp() override {
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(data, nullptr);
    loop = std::make_unique<ConsoleLoop>(executor, never.handle());
  }
  void TearDown() override {
    std::fclose(messages);
    std::fclose(data);
  }
  // Each front end gets the fixture's own streams and lives in the test body, so it is gone before
  // TearDown closes the files.
  std::unique_ptr<CliFrontEnd> make(bool quiet, bool terminal) {
    return std::make_unique<CliFrontEnd>(*loop, quiet, terminal, messages, data);
  }
};

TEST_F(CliFrontEndTest, LogLinesBecomeTrimmedMessagesAndCountsAreLeftOut) {
  auto front = make(false, false);
  front->logLine(LogKind::Message, " Run the Bulk Memory Dump function on your MIDI keyboard. ");
  // The kind decides that a line is dropped, so both count lines vanish whatever their direction
  // sign.
  front->logLine(LogKind::Count, " > 1200 ");
  front->logLine(LogKind::Count, " < 640 ");
  front->logLine(LogKind::Incoming, " > F0  43 ");
  // Trimming takes the outer blanks alone: the double space before "(max" survives, and the
  // "error: " prefix goes in front of the trimmed text.
  front->errorShown("       Buffer overloaded !  (max 1.44 MB)  ");
  EXPECT_EQ(Contents(messages),
            "Run the Bulk Memory Dump function on your MIDI keyboard.\n"
            "> F0  43\n"
            "error: Buffer overloaded !  (max 1.44 MB)\n");
  EXPECT_EQ(Contents(data), "") << "data never mixes with messages";
}

TEST_F(CliFrontEndTest, MonitorLinesGoToStandardOutputAndHiddenIncomingGoesNowhere) {
  auto front = make(false, false);
  // With the monitor on, incoming lines move to the data stream while ordinary messages stay on
  // the other one.
  front->setMonitor(true);
  front->logLine(LogKind::Incoming, " > F0  43  10 ");
  front->logLine(LogKind::Incoming, " > 40 ");  // the byte 40h, not a count
  front->logLine(LogKind::Message, " Disconnected !");
  EXPECT_EQ(Contents(data), "> F0  43  10\n> 40\n");
  EXPECT_EQ(Contents(messages), "Disconnected !\n");

  // This second front end writes to the same two files, so the unchanged contents below prove that
  // the F8 line was added to neither.
  auto capturing = make(false, false);
  capturing->setIncomingShown(false);
  capturing->logLine(LogKind::Incoming, " > F8 ");
  EXPECT_EQ(Contents(messages), "Disconnected !\n");
  EXPECT_EQ(Contents(data), "> F0  43  10\n> 40\n");
}

TEST_F(CliFrontEndTest, QuestionsAreAnsweredByKindAndOutcomesAreKept) {
  auto front = make(false, false);
  EXPECT_FALSE(front->ask(Question::ReplaceFile, "This file already exists, overwrite?"))
      << "no answer set: No";
  // The handler sees the kind of question as well as its text, so agreeing to overwrite a file
  // does not agree to writing doubtful data.
  front->setAnswer([](Question q, const std::string&) { return q == Question::ReplaceFile; });
  EXPECT_TRUE(front->ask(Question::ReplaceFile, "This file already exists, overwrite?"));
  EXPECT_FALSE(front->ask(Question::WriteDoubtfulData, "?"));

  // Before any event arrives both outcomes are empty, which lets a caller tell "never ended" from
  // "ended badly".
  EXPECT_FALSE(front->dumpOutcome());
  EXPECT_FALSE(front->writeOutcome());
  EXPECT_FALSE(front->connectionWasLost());
  DumpOutcome dump;
  dump.end = DumpOutcome::End::Overloaded;
  front->dumpEnded(dump);
  WriteOutcome write;
  write.end = WriteOutcome::End::Stopped;
  // A stopped write keeps its byte count, although completed() is false for it.
  write.bytesSent = 128;
  front->writeEnded(write);
  front->connectionLost();
  ASSERT_TRUE(front->dumpOutcome());
  EXPECT_EQ(front->dumpOutcome()->end, DumpOutcome::End::Overloaded);
  ASSERT_TRUE(front->writeOutcome());
  EXPECT_FALSE(front->writeOutcome()->completed());
  EXPECT_EQ(front->writeOutcome()->bytesSent, 128);
  EXPECT_TRUE(front->connectionWasLost());
}

TEST_F(CliFrontEndTest, TickingIsTheLoopsTick) {
  auto front = make(false, false);
  int ticks = 0;
  loop->setTick([&] { ++ticks; });
  front->startTicking();
  EXPECT_TRUE(loop->ticking());
  for (int i = 0; i < 4; ++i) loop->serve(ConsoleLoop::kTickMs);
  // Four rounds must give at least two ticks; asking for exactly four would make the test depend
  // on the machine's timing.
  EXPECT_GE(ticks, 2);
  loop->setTicking(false);
  // The count is taken after ticking is switched off, so a tick during the following two periods
  // would show as a difference.
  const int had = ticks;
  loop->serve(2 * ConsoleLoop::kTickMs);
  EXPECT_EQ(ticks, had);
}

TEST_F(CliFrontEndTest, ProgressShowsBytesAndBlocksAndQuietShowsNone) {
  auto front = make(false, true);
  TransferProgress dump;
  dump.activity = Activity::Dump;
  dump.bytes = 5;
  dump.blocks = 1;
  dump.barDone = 5;
  front->progressChanged(dump);
  // A default-constructed progress means that no transfer runs: the line is wiped with a carriage
  // return and an erase to the end of the line.
  front->progressChanged({});
  EXPECT_EQ(Contents(messages), "\rdump: 5 bytes, 1 block\x1b[K\r\x1b[K");

  // A stream of its own keeps the quiet case apart from the bar already written to `messages`. The
  // terminal flag is still true, so quiet alone must silence it.
  std::FILE* quietOut = std::tmpfile();
  CliFrontEnd quiet(*loop, true, true, quietOut, data);
  quiet.progressChanged(dump);
  quiet.progressChanged({});
  EXPECT_EQ(Contents(quietOut), "");
  std::fclose(quietOut);
}

// A write that pauses after each block: its bar counts the pauses as bytes,
// the line shows the bytes handed to the port and the blocks among them.
TEST_F(CliFrontEndTest, WriteProgressCountsBytesNotPauses) {
  auto front = make(false, true);
  TransferProgress write;
  write.activity = Activity::Write;
  write.bytes = 6;
  write.totalBytes = 9;
  write.blocks = 2;
  // The bar stands at 306 of 309, which would read 99%. The expected line uses 6 of 9 instead, and
  // 66.7 is cut to 66%.
  write.barDone = 6 + 2 * 150;
  write.barTotal = 9 + 2 * 150;
  front->progressChanged(write);
  front->progressChanged({});
  EXPECT_EQ(Contents(messages), "\rwrite: 6 of 9 bytes (66%), 2 blocks\x1b[K\r\x1b[K");
}

TEST(PortListOutput, TextAndJson) {
  // The first name holds quotes, which the text form leaves as they are and the JSON form must
  // escape. The second has no description: the text form then omits the tab, while JSON keeps the
  // key with an empty string.
  const std::vector<PortChoice> ports = {
      {"/dev/serial/by-id/usb-Roland_\"UM-ONE\"-if00", "ttyUSB0"}, {"ttyS0", ""}};
  EXPECT_EQ(PortListText(ports),
            "/dev/serial/by-id/usb-Roland_\"UM-ONE\"-if00\tttyUSB0\nttyS0\n");
  EXPECT_EQ(PortListJson(ports),
            "[\n  {\"name\": \"/dev/serial/by-id/usb-Roland_\\\"UM-ONE\\\"-if00\", "
            "\"description\": \"ttyUSB0\"},\n  {\"name\": \"ttyS0\", \"description\": \"\"}\n]\n");
  // No ports still gives a valid JSON array, whereas the text form prints nothing at all.
  EXPECT_EQ(PortListJson({}), "[]\n");
  EXPECT_EQ(PortListText({}), "");
}

}  // namespace

}  // namespace telvano
