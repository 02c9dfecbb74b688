// The window operations on a terminal: which log lines become messages,
// where the monitor's lines go, what the questions and file dialogs answer,
// and the progress line fed from setProgress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "cli/console_loop.h"
#include "cli/console_ui_executor.h"
#include "cli/console_window.h"
#include "cli/port_list_output.h"
#include "cli/wake_signal.h"

namespace telvano {

namespace {

// Flushes before rewinding so that buffered output is seen, then reads up to the end of the file,
// where the next write will continue.
std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

class ConsoleWindowTest : public ::testing::Test {
 protected:
  ConsoleUiExecutor executor;
  WakeSignal never;  // an interrupt that never comes
  std::unique_ptr<ConsoleLoop> loop;
  // The window gets this state by reference, and the progress tests fill its buffer and cursor
  // directly in place of a real transfer.
  std::unique_ptr<TransferState> state = std::make_unique<TransferState>();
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
  // The window is built straight in the caller's variable, since returning a temporary of the same
  // type makes no copy or move.
  ConsoleWindow make(bool quiet, bool terminal) {
    return ConsoleWindow(*loop, *state, quiet, terminal, messages, data);
  }
};

TEST_F(ConsoleWindowTest, LogLinesBecomeTrimmedMessagesAndCountsAreLeftOut) {
  ConsoleWindow window = make(false, false);
  window.appendLog(" Run the Bulk Memory Dump function on your MIDI keyboard. ");
  // appendLog gets no kind, so the text must decide: a direction sign followed by one decimal
  // number is taken as a count and dropped, while " > F0  43 " passes as data bytes.
  window.appendLog(" > 1200 ");
  window.appendLog(" < 640 ");
  window.appendLog(" > F0  43 ");
  window.showError("       Buffer overloaded !  (max 1.44 MB)  ");
  EXPECT_EQ(Contents(messages),
            "Run the Bulk Memory Dump function on your MIDI keyboard.\n"
            "> F0  43\n"
            "error: Buffer overloaded !  (max 1.44 MB)\n");
  EXPECT_EQ(Contents(data), "") << "data never mixes with messages";
  // logged() is asked with the untrimmed text, blanks included. A count that was left out of the
  // messages is not remembered either.
  EXPECT_TRUE(window.logged(" > F0  43 "));
  EXPECT_FALSE(window.logged(" > 1200 "));
}

TEST_F(ConsoleWindowTest, MonitorLinesGoToStandardOutputDigitsOnesToo) {
  ConsoleWindow window = make(false, false);
  // The monitor changes how digits are read: " > 40 " would be dropped as a count without it, but
  // here it is an incoming byte and must reach the data stream.
  window.setMonitor(true);
  window.appendLog(" > F0  43  10 ");
  window.appendLog(" > 40 ");  // the byte 40h, not a count
  window.appendLog(" Disconnected !");
  EXPECT_EQ(Contents(data), "> F0  43  10\n> 40\n");
  EXPECT_EQ(Contents(messages), "Disconnected !\n");
}

TEST_F(ConsoleWindowTest, QuestionsAndFileDialogsAnswerWhatTheCommandLineSaid) {
  ConsoleWindow window = make(false, false);
  EXPECT_FALSE(window.askYesNo("This file already exists, overwrite?")) << "no answer set: No";
  // The handler gets the question's text alone, so the answer hangs on the word "overwrite"
  // appearing in it.
  window.setAnswer([](const std::string& q) { return q.find("overwrite") != std::string::npos; });
  EXPECT_TRUE(window.askYesNo("This file already exists, overwrite?"));
  // An empty result stands for a cancelled dialog; once a name is set, the same call returns it.
  EXPECT_FALSE(window.chooseSaveFile(kSysExFileFilter, "syx")) << "no -o: cancelled";
  window.setSaveFile("out.syx");
  window.setOpenFile("in.syx");
  EXPECT_EQ(window.chooseSaveFile(kSysExFileFilter, "syx"), std::optional<std::string>("out.syx"));
  EXPECT_EQ(window.chooseOpenFile(kSysExFileFilter, ""), std::optional<std::string>("in.syx"));
  // The text of a control is kept by the window itself, so what is set can be read back without
  // any real edit field.
  window.setText(Control::Edit_Data, "F0 7E 7F 06 01 F7");
  EXPECT_EQ(window.text(Control::Edit_Data), "F0 7E 7F 06 01 F7");
}

TEST_F(ConsoleWindowTest, TimerOneIsTheLoopsTick) {
  ConsoleWindow window = make(false, false);
  int ticks = 0;
  loop->setTick([&] { ++ticks; });
  // Enabling the timer control switches the loop's ticking on, and disabling it switches it off
  // again.
  window.setEnabled(Control::Timer1, true);
  EXPECT_TRUE(loop->ticking());
  for (int i = 0; i < 4; ++i) loop->serve(ConsoleLoop::kTickMs);
  // Two ticks out of four rounds are enough, which leaves room for uneven timing.
  EXPECT_GE(ticks, 2);
  window.setEnabled(Control::Timer1, false);
  const int had = ticks;
  loop->serve(2 * ConsoleLoop::kTickMs);
  EXPECT_EQ(ticks, had);
}

TEST_F(ConsoleWindowTest, ProgressCountsTheBlocksInTheBufferAndQuietShowsNone) {
  // The window counts blocks by the F7 bytes within the first 5 bytes: the one at index 2 counts,
  // the one at index 5 lies just outside, so the line says 1 block.
  const uint8_t dump[] = {0xF0, 1, 0xF7, 0xF0, 2, 0xF7, 0xF0, 3};
  std::copy(std::begin(dump), std::end(dump), state->DataBuffer.begin());
  ConsoleWindow window = make(false, true);
  // A total of 0 marks a dump, whose final size is not known; 0 and 0 together end the transfer
  // and wipe the line.
  window.setProgress(5, 0);
  window.setProgress(0, 0);
  EXPECT_EQ(Contents(messages), "\rdump: 5 bytes, 1 block\x1b[K\r\x1b[K");

  std::FILE* quietOut = std::tmpfile();
  // Quiet wins even on a terminal, and the separate stream shows that neither the bar nor its
  // wiping was written.
  ConsoleWindow quiet(*loop, *state, true, true, quietOut, data);
  quiet.setProgress(8, 0);
  quiet.setProgress(0, 0);
  EXPECT_EQ(Contents(quietOut), "");
  std::fclose(quietOut);
}

// A write that pauses after each block: the bar it is fed counts the pauses
// as bytes, the line shows the bytes handed to the port and the blocks among
// them, never past the data.
TEST_F(ConsoleWindowTest, WriteProgressCountsBytesNotPauses) {
  const uint8_t file[] = {0xF0, 1, 0xF7, 0xF0, 2, 0xF7, 0xF0, 3, 0xF7};
  std::copy(std::begin(file), std::end(file), state->DataBuffer.begin());
  // Whatever lies in the buffer past the file is no block of it.
  for (std::size_t i = 9; i < 400; i += 2) state->DataBuffer[i] = 0xF7;
  state->WriteTotal = 9;
  // Six bytes are handed over, which covers the F7 bytes at indices 2 and 5 and so gives 2 blocks.
  state->DataCursor = 6;
  ConsoleWindow window = make(false, true);
  // The bar is fed 306 of 309. Counting blocks up to 306 would run into the F7 filler, and the
  // percentage would be 99 instead of the 66 that 6 of 9 gives.
  window.setProgress(6 + 2 * 150, 9 + 2 * 150);
  window.setProgress(0, 0);
  EXPECT_EQ(Contents(messages), "\rwrite: 6 of 9 bytes (66%), 2 blocks\x1b[K\r\x1b[K");
}

TEST(PortListOutput, TextAndJson) {
  // One name with quotes and one port without a description cover JSON escaping and the tab that
  // the text form leaves out when there is nothing to follow it.
  const std::vector<PortChoice> ports = {
      {"/dev/serial/by-id/usb-Roland_\"UM-ONE\"-if00", "ttyUSB0"}, {"ttyS0", ""}};
  EXPECT_EQ(PortListText(ports),
            "/dev/serial/by-id/usb-Roland_\"UM-ONE\"-if00\tttyUSB0\nttyS0\n");
  EXPECT_EQ(PortListJson(ports),
            "[\n  {\"name\": \"/dev/serial/by-id/usb-Roland_\\\"UM-ONE\\\"-if00\", "
            "\"description\": \"ttyUSB0\"},\n  {\"name\": \"ttyS0\", \"description\": \"\"}\n]\n");
  // The empty list is written on one line, without the line break that otherwise follows the
  // opening bracket.
  EXPECT_EQ(PortListJson({}), "[]\n");
  EXPECT_EQ(PortListText({}), "");
}

}  // namespace

}  // namespace telvano
