// Whole flows of the real main window (offscreen) against the simulated
// synthesizer on a pseudo-terminal: dumps captured and saved, files written
// back and confirmed by the synthesizer, the test chord, and closing the port
// in the middle of a transfer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial/tserial_event.h"
#include "support/sim_process.h"
#include "support/sysex_dumps.h"
#include "ui/form_harness.h"
#include "ui/pause_spin_box.h"

namespace telvano {

namespace {

using sim_kit::field;
using sim_kit::SimProcess;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Each test starts the simulator, opens its port through the window's own controls, runs a
// transfer by clicks and compares files byte for byte. Two sides are followed at once: the
// simulator's report lines and the window's state, log and controls. Since the engine reports
// through the UI thread, waiting has to go through ServeUntil or simLine, which keep the window
// working. The helpers build on each other: startSim makes the form and finds the port name that
// openPort types, and a port must be open before captureDump or a write.
class SynthFlows : public ::testing::Test {
 protected:
  // The simulator is made first and goes last: the window lets go of the
  // port while the other side still exists.
  std::unique_ptr<SimProcess> sim;
  FormHarness<Tserial_event> h;
  std::string port;

  fs::path file(const std::string& name) const { return h.folder.path() / name; }

  // The simulator has to run first, because only it knows the name of the port.
  void startSim(std::vector<std::string> args) {
    sim = std::make_unique<SimProcess>(args, /*keys=*/true);
    ASSERT_TRUE(sim->started());
    port = sim->port();
    ASSERT_FALSE(port.empty());
    h.makeForm();
    h.form->show();
  }

  // Waits for a line of the simulator while the window goes on working (the
  // engine's worker needs the UI thread for every report).
  std::optional<std::string> simLine(const std::string& prefix, int limitMs = 20000) {
    std::optional<std::string> line;
    ServeUntil(
        [&] {
          // A line once found is kept, so a further call of the condition cannot replace it.
          if (!line) {
            // Waits in slices of 5 ms, so the window is served between two looks at the simulator.
            line = sim->line_starting(prefix,
                                      sim_kit::deadline_in(std::chrono::milliseconds(5)));
          }
          return line.has_value();
        },
        limitMs);
    // Empty when the time ran out, which lets callers assert on the result.
    return line;
  }

  // A real mouse event, so a disabled control ignores it as it would for the user.
  void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

  void openPort() {
    h.typePortName(QString::fromStdString(port));
    click(h.form->Button_Open);
    // The state must say open as soon as the click returns. The log line and the simulator's
    // report follow only while the window is served.
    ASSERT_TRUE(h.state->PortOpen);
    ASSERT_TRUE(ServeUntil([&] { return h.logHas(" Connected !"); }));
    ASSERT_TRUE(simLine("link: open")) << ::testing::PrintToString(sim->lines());
    // Bytes of the settling time after an open are thrown away.
    ASSERT_TRUE(ServeUntil([&] { return !h.state->Settling; }));
  }

  void closePort() {
    // The button that opened the port also closes it. The state changes at once, but the engine
    // reports the closed link later, and a new open should not start before that.
    click(h.form->Button_Open);
    ASSERT_FALSE(h.state->PortOpen);
    ASSERT_TRUE(ServeUntil([&] { return h.state->LinkClosed.load(); }));
  }

  void setMultiBlocks(bool on) {
    // A click toggles the box, so it is made only when the box differs from what is wanted.
    if (h.form->CheckBox2->isChecked() != on) click(h.form->CheckBox2);
    ASSERT_EQ(h.form->CheckBox2->isChecked(), on);
  }

  // Arms "Memory dump", asks the simulator for its dump and waits for the end.
  void captureDump(int limitMs = 30000) {
    // Armed before the simulator is told to send, so that the first bytes find the capture
    // waiting.
    click(h.form->Button2);
    ASSERT_TRUE(h.state->DumpArmed);
    sim->send_keys("d\n");
    ASSERT_TRUE(simLine("sent:", limitMs));
    // The simulator has finished by now; the extra time is for the window to notice the end.
    ASSERT_TRUE(ServeUntil([&] { return h.state->TransferDone; }, 5000));
  }

  void saveAs(const fs::path& target) {
    // The answer must be queued before the click, because the dialog is answered while the click
    // is handled.
    h.dialogs->saveAnswers.push_back(QString::fromStdString(target.string()));
    click(h.form->Button1);
    ASSERT_TRUE(h.logHas(" File " + target.string() + " has been saved. "));
  }

  void loadFile(const fs::path& source) {
    h.dialogs->openAnswers.push_back(QString::fromStdString(source.string()));
    click(h.form->Bt_Load);
    ASSERT_TRUE(h.state->SendMode);
  }
};

Bytes Dump(std::initializer_list<int> sizes) { return DumpOfBlocks(sizes); }

TEST_F(SynthFlows, SingleBlockDumpIsSavedByteForByte) {
  startSim({"--blocks", "1", "--block-size", "6000", "--rate", "10x", "--save-sent",
            file("sent.syx").string()});
  openPort();
  captureDump();
  EXPECT_EQ(h.form->Button_Open->text(), QStringLiteral("Close"));
  EXPECT_TRUE(h.form->Button1->isEnabled());

  saveAs(file("dump.syx"));
  const Bytes sent = ReadBytes(file("sent.syx"));
  // Checked before the comparison, since two empty files would match as well.
  ASSERT_EQ(sent.size(), 6000u);
  EXPECT_EQ(ReadBytes(file("dump.syx")), sent);
  EXPECT_EQ(h.state->DataLength, 0) << "the saved buffer is emptied";
}

TEST_F(SynthFlows, MultiBlockDumpEndsAfterSilenceAndIsSavedWhole) {
  startSim({"--blocks", "5", "--block-size", "3000", "--gap-ms", "300", "--rate", "10x",
            "--save-sent", file("sent.syx").string()});
  openPort();
  setMultiBlocks(true);
  captureDump();
  // All 5 blocks of 3000 bytes are there, so the gaps of 300 ms between them did not end the
  // capture.
  ASSERT_EQ(h.state->DataLength, 15000);
  saveAs(file("dump.syx"));
  EXPECT_EQ(ReadBytes(file("dump.syx")), ReadBytes(file("sent.syx")));
}

TEST_F(SynthFlows, WrittenFileIsConfirmedByTheSynthesizer) {
  const Bytes data = Dump({1000, 2500, 40});
  // Written before the simulator starts, which is given this file to compare with.
  WriteBytes(file("patch.syx"), data);
  startSim({"--expect", file("patch.syx").string(), "--idle-ms", "700"});
  openPort();
  setMultiBlocks(true);
  loadFile(file("patch.syx"));
  click(h.form->Bt_Store);

  const auto received = simLine("received:");
  ASSERT_TRUE(received);
  // 1000 + 2500 + 40 bytes, in three blocks.
  EXPECT_EQ(field(*received, "bytes"), "3540");
  EXPECT_EQ(field(*received, "blocks"), "3");
  EXPECT_EQ(simLine("compare:"), std::optional<std::string>("compare: match"));
  // The simulator may report before the window has finished the write, so the end is waited for
  // before the log and the buttons are checked.
  ASSERT_TRUE(ServeUntil([&] { return !h.state->Write.running; }));
  EXPECT_TRUE(h.logHas(" Memory bulk loading completed. "));
  EXPECT_TRUE(h.form->Button2->isEnabled());
}

TEST_F(SynthFlows, TestChordReachesTheSynthesizer) {
  // The chord is held for 2 s: a shorter quiet time would split the report.
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "3000"});
  openPort();
  click(h.form->Button_Send);  // returns after the whole chord, about 2.2 s
  const auto received = simLine("received:");
  ASSERT_TRUE(received);
  // In MIDI terms a stop, a program change, then notes 3C, 40 and 43 switched on and off. Each
  // group of three shares one status byte, 90 or 80, by running status.
  EXPECT_EQ(ReadBytes(file("got.bin")),
            (Bytes{0xFC, 0xC0, 0x00, 0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F, 0x80, 0x3C, 0x50,
                   0x40, 0x50, 0x43, 0x50}));
  EXPECT_TRUE(h.logHas(" < 90 3C 7F 40 7F 43 7F "));
}

TEST_F(SynthFlows, StoppingADumpDropsItAndTheNextOneArrivesWhole) {
  startSim({"--blocks", "1", "--block-size", "12000", "--rate", "midi", "--save-sent",
            file("sent.syx").string()});
  openPort();
  click(h.form->Button2);
  sim->send_keys("d\n");
  // Waits until part of the 12000 bytes is in, so that the port is closed in the middle of the
  // dump.
  ASSERT_TRUE(ServeUntil([&] { return h.state->DataLength > 500; }, 10000));
  ASSERT_EQ(h.form->Button_Open->text(), QStringLiteral("STOP !"));
  closePort();
  EXPECT_EQ(h.state->DataLength, 0);
  EXPECT_EQ(h.form->Button_Open->text(), QStringLiteral("Open"));
  EXPECT_TRUE(h.form->Button2->isEnabled());
  const auto closed = simLine("link: closed");
  ASSERT_TRUE(closed);
  EXPECT_EQ(field(*closed, "exclusive"), "0") << "the port must be free for the next program";

  // Nothing of the cut-off dump reaches the next capture.
  ASSERT_TRUE(simLine("sent:"));
  // Opened again only after the simulator has reported the first dump as sent, so its remaining
  // bytes cannot run into the second capture and the next "sent:" line belongs to the new dump.
  openPort();
  click(h.form->Button2);
  sim->send_keys("d\n");
  ASSERT_TRUE(simLine("sent:", 30000));
  ASSERT_TRUE(ServeUntil([&] { return h.state->TransferDone; }));
  saveAs(file("dump.syx"));
  const Bytes sent = ReadBytes(file("sent.syx"));
  // The simulator's file holds both dumps one after the other; the last 12000 bytes are the
  // second.
  EXPECT_EQ(ReadBytes(file("dump.syx")), Bytes(sent.end() - 12000, sent.end()));
}

TEST_F(SynthFlows, ClosingDuringAWriteEndsItAndTheNextWriteIsWhole) {
  const Bytes data = Dump({120000});
  WriteBytes(file("big.syx"), data);
  startSim({"--expect", file("big.syx").string(), "--idle-ms", "500"});
  openPort();
  loadFile(file("big.syx"));
  click(h.form->Bt_Store);
  // Progress counts down from 120000, so more than 20000 bytes have gone when the port is closed.
  ASSERT_TRUE(ServeUntil([&] { return h.state->Progress < 100000; }, 20000));
  closePort();
  EXPECT_FALSE(h.state->SendMode);
  EXPECT_FALSE(h.state->Write.running);
  EXPECT_TRUE(h.form->Bt_Store->isEnabled());
  // Taking this report here also keeps it from being mistaken for that of the second write.
  const auto partial = simLine("compare:");
  ASSERT_TRUE(partial);
  EXPECT_NE(*partial, "compare: match");

  openPort();
  // Closing ended the send mode, so the file has to be loaded again before it can be written.
  loadFile(file("big.syx"));
  click(h.form->Bt_Store);
  // The whole block has to go out this time, so the wait is 60 s in place of the usual 20.
  EXPECT_EQ(simLine("compare:", 60000), std::optional<std::string>("compare: match"));
}

TEST_F(SynthFlows, ASlowSynthesizerLosesBlocksUnlessTheWritePausesAfterEach) {
  const Bytes data = Dump({300, 300, 300, 300, 300});
  WriteBytes(file("patch.syx"), data);
  // The simulator drops a block that follows the one before by less than 50 ms.
  startSim({"--min-gap-ms", "50", "--expect", file("patch.syx").string(), "--idle-ms", "700"});
  openPort();
  setMultiBlocks(true);

  // Back to back, each block after the first comes too soon.
  ASSERT_EQ(h.form->SpinEdit_Pause->value(), 0);
  loadFile(file("patch.syx"));
  click(h.form->Bt_Store);
  ASSERT_TRUE(simLine("received:"));
  const auto lost = simLine("dropped:");
  ASSERT_TRUE(lost);
  EXPECT_NE(field(*lost, "blocks"), "0");
  const auto partial = simLine("compare:");
  ASSERT_TRUE(partial);
  EXPECT_NE(*partial, "compare: match");
  // The first write must be over before the file is loaded for the second.
  ASSERT_TRUE(ServeUntil([&] { return !h.state->Write.running; }));

  // As the user sets it: the box's own change.
  h.form->SpinEdit_Pause->setValue(150);
  // The option must follow from the box's change alone; the test does not set it. 150 ms leaves
  // ample room above the 50 ms needed.
  ASSERT_EQ(h.options.pauseAfterBlockMs, 150);
  loadFile(file("patch.syx"));
  click(h.form->Bt_Store);
  const auto received = simLine("received:");
  ASSERT_TRUE(received);
  EXPECT_EQ(field(*received, "blocks"), "5");
  EXPECT_EQ(simLine("dropped:"), std::optional<std::string>("dropped: blocks=0"));
  EXPECT_EQ(simLine("compare:"), std::optional<std::string>("compare: match"));
  ASSERT_TRUE(ServeUntil([&] { return !h.state->Write.running; }));
  EXPECT_TRUE(h.logHas(" Memory bulk loading completed. "));
  EXPECT_TRUE(h.logHas(" 5 blocks sent, 150 ms pause after each "));
  EXPECT_TRUE(h.form->Bt_Store->isEnabled());
}

TEST_F(SynthFlows, ASilentSynthesizerAnswersARequestTypedAfterMemoryDump) {
  startSim({"--answer", "F0 43 20 09 F7", "--blocks", "3", "--block-size", "700", "--gap-ms",
            "100", "--rate", "10x", "--save-sent", file("sent.syx").string()});
  openPort();
  setMultiBlocks(true);
  // Memory dump is armed first, so the answer to the request is captured. No key is sent to the
  // simulator here: the request alone has to start its dump.
  click(h.form->Button2);
  ASSERT_TRUE(h.state->DumpArmed);

  h.form->Edit_Data->setFocus();
  QTest::keyClicks(h.form->Edit_Data, QStringLiteral("F0 43 20 09 F7"));
  click(h.form->Button_Send);
  ASSERT_TRUE(simLine("sent:"));
  ASSERT_TRUE(ServeUntil([&] { return h.state->TransferDone; }, 10000));

  saveAs(file("dump.syx"));
  const Bytes sent = ReadBytes(file("sent.syx"));
  // Three blocks of 700 bytes.
  ASSERT_EQ(sent.size(), 2100u);
  EXPECT_EQ(ReadBytes(file("dump.syx")), sent);
}

}  // namespace

}  // namespace telvano
