// The main window on the real serial engine over a pseudo-terminal: opening
// and closing, a dump captured end to end and saved, and leaving the program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "form_harness.h"
#include "serial/tserial_event.h"
#include "support/pty_pair.h"
#include "ui/auto_size_label.h"
#include "ui/radio_group.h"
#include "ui/status_light.h"

namespace telvano {

namespace {

// Made before the window's harness and so destroyed after it: the engine
// lets go of the port before the pseudo-terminal goes away.
struct PtyHolder {
  PtyPair pty;
};

class PtyFormTest : public ::testing::Test, public PtyHolder, public FormHarness<Tserial_event> {
 protected:
  PtyFormTest() {
    makeForm();
    form->show();
  }

  void clickOpen() { QTest::mouseClick(form->Button_Open, Qt::LeftButton); }

  // Opens the pseudo-terminal as the user would: its path typed into the
  // port box, then "Open port".
  void openPty() {
    typePortName(QString::fromStdString(pty.path()));
    clickOpen();
    ASSERT_TRUE(state->PortOpen);
    ASSERT_TRUE(ServeUntil([&] { return logHas(" Connected !"); }));
  }

  void expectShownOpen() {
    EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Close"));
    EXPECT_EQ(form->Label9->text(), QStringLiteral(" Open"));
    EXPECT_TRUE(form->ApdStatusLight2->lit());
    EXPECT_EQ(form->ApdStatusLight2->shownColor(), QColor(0, 255, 0));
    EXPECT_FALSE(form->ComboBox1->isEnabled());
    EXPECT_FALSE(form->CheckBox1->isEnabled());
    EXPECT_FALSE(form->RadioGroup1->isEnabled());
    EXPECT_TRUE(form->Button_Open->isEnabled());
  }
};

TEST_F(PtyFormTest, OpensAndClosesThePortWithLampLabelsAndCaptions) {
  openPty();

  expectShownOpen();
  EXPECT_TRUE(form->Timer1->isActive());
  // The opening cleared the log; the worker's report came after it.
  EXPECT_EQ(log(), std::vector<std::string>{" Connected !"});

  clickOpen();

  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Open"));
  EXPECT_EQ(form->Label9->text(), QStringLiteral(" Closed"));
  EXPECT_FALSE(form->ApdStatusLight2->lit());
  EXPECT_EQ(form->ApdStatusLight2->shownColor(), QColor(192, 192, 192));
  EXPECT_TRUE(form->ComboBox1->isEnabled());
  EXPECT_TRUE(form->CheckBox1->isEnabled());
  EXPECT_TRUE(form->RadioGroup1->isEnabled());
  EXPECT_FALSE(state->PortOpen);
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
  EXPECT_EQ(log(), std::vector<std::string>{" Disconnected !"});
  // With no countdown left the timer stands still: an idle window does not
  // wake ten times a second.
  EXPECT_TRUE(ServeUntil([&] { return !form->Timer1->isActive(); }));
}

TEST_F(PtyFormTest, ReopeningRightAfterClosingWorks) {
  openPty();
  clickOpen();
  // No waiting in between: the opening lets the old worker finish first.
  clickOpen();
  ASSERT_TRUE(state->PortOpen);
  expectShownOpen();
  ASSERT_TRUE(ServeUntil([&] { return logHas(" Connected !"); }));
  EXPECT_FALSE(logHas(" Disconnected !"));
  clickOpen();
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
}

TEST_F(PtyFormTest, VirtualConverterOpensAtMidiSpeed) {
  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Virtual COM  -  MIDI  31250 Bd"));

  openPty();

  EXPECT_EQ(state->BaudRate, 31250);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Virtual COM  -  MIDI 31250 Bd"));

  clickOpen();
  EXPECT_TRUE(form->CheckBox1->isEnabled());
  EXPECT_FALSE(form->RadioGroup1->isEnabled());
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
}

TEST_F(PtyFormTest, PortThatCannotBeOpenedLeavesTheWindowAsItWas) {
  typePortName(QStringLiteral("/nonexistent/ttyX"));
  clickOpen();

  EXPECT_EQ(log(), (std::vector<std::string>{
                       " Port opening error ! ",
                       " /nonexistent/ttyX: no such device (is the converter plugged in?) "}));
  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Open port"));
  EXPECT_EQ(form->Label9->text(), QStringLiteral("Closed"));
  EXPECT_FALSE(form->ApdStatusLight2->lit());
  EXPECT_TRUE(form->ComboBox1->isEnabled());
  EXPECT_TRUE(form->Button_Open->isEnabled());
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(state->PortOpen);
}

TEST_F(PtyFormTest, DumpIsCapturedEndToEndAndSaved) {
  openPty();
  // The first ticks after an opening throw received bytes away.
  ASSERT_TRUE(ServeUntil([&] { return !state->Settling; }));

  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("STOP !"));
  EXPECT_FALSE(form->Button1->isEnabled());

  std::vector<uint8_t> dump{0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
  for (int i = 0; i < 60; ++i) dump.push_back(static_cast<uint8_t>(i));
  dump.push_back(0xF7);
  ASSERT_TRUE(pty.write(dump));

  ASSERT_TRUE(ServeUntil([&] { return state->TransferDone && form->Button1->isEnabled(); }));
  EXPECT_EQ(state->DataLength, static_cast<int32_t>(dump.size()));
  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Close"));
  EXPECT_TRUE(logHas(" > " + std::to_string(dump.size()) + " "));

  const auto file = folder.path() / "dump.syx";
  dialogs->saveAnswers = {QString::fromStdString(file.string())};
  QTest::mouseClick(form->Button1, Qt::LeftButton);

  EXPECT_EQ(ReadBytes(file), dump);
  EXPECT_TRUE(logHas(" File " + file.string() + " has been saved. "));
  EXPECT_EQ(state->DataLength, 0);

  clickOpen();
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
}

TEST_F(PtyFormTest, TheTimerRunsOnlyWhileACountdownRuns) {
  QTest::mouseClick(form->CheckBox2, Qt::LeftButton);  // multi blocks
  openPty();
  EXPECT_TRUE(form->Timer1->isActive()) << "the settling countdown";
  ASSERT_TRUE(ServeUntil([&] { return !state->Settling && !form->Timer1->isActive(); }));

  // A chunk of a multi-block dump loads the dump's countdown: the timer runs
  // again and, two silent seconds later, ends the dump and stops.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  ASSERT_TRUE(pty.write({0xF0, 0x43, 0x00}));
  ASSERT_TRUE(ServeUntil([&] { return form->Timer1->isActive(); }));
  ASSERT_TRUE(ServeUntil([&] { return state->TransferDone; }, 10000));
  EXPECT_EQ(state->DataLength, 3);
  EXPECT_TRUE(ServeUntil([&] { return !form->Timer1->isActive(); }));

  dialogs->yesNoAnswers = {true};  // the dump was never saved: let it go
  clickOpen();
  EXPECT_EQ(dialogs->questions.size(), 1u);
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
}

TEST_F(PtyFormTest, ExitWithThePortOpenStoresClosesAndWaitsForTheReport) {
  QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
  openPty();

  QTest::mouseClick(form->Button4, Qt::LeftButton);

  // Exit returned only after the engine's Closed report was handled.
  EXPECT_TRUE(state->LinkClosed);
  EXPECT_EQ(log().back(), " Disconnected !");
  EXPECT_FALSE(form->isVisible());
  std::vector<uint8_t> expected{0x24};
  for (char ch : pty.path()) expected.push_back(static_cast<uint8_t>(ch));
  expected.push_back(0);
  EXPECT_EQ(ReadBytes(folder.path() / "TELVANO.ini"), expected);
}

TEST_F(PtyFormTest, ClosingThroughTheTitleBarStoresTheSettingsAndStopsTheEngine) {
  // A changed converter choice must survive the close box as it does Exit.
  QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
  openPty();

  form->close();

  EXPECT_TRUE(state->LinkClosed);
  EXPECT_EQ(log().back(), " Disconnected !");
  std::vector<uint8_t> expected{0x24};
  for (char ch : pty.path()) expected.push_back(static_cast<uint8_t>(ch));
  expected.push_back(0);
  EXPECT_EQ(ReadBytes(folder.path() / "TELVANO.ini"), expected);
}

class ExitSettingsTest : public ::testing::Test, public FormHarness<> {};

TEST_F(ExitSettingsTest, ExitWritesTheChoicesAndTheShownPortName) {
  makeForm();
  form->show();
  QTest::mouseClick(form->RadioGroup1->item(1), Qt::LeftButton);
  QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
  typePortName(QStringLiteral("ttyUSB3"));

  QTest::mouseClick(form->Button4, Qt::LeftButton);

  EXPECT_EQ(ReadBytes(folder.path() / "TELVANO.ini"),
            (std::vector<uint8_t>{0x25, 't', 't', 'y', 'U', 'S', 'B', '3', 0x00}));
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(engine.closeCalls, 0);
}

TEST_F(ExitSettingsTest, ExitFromAnotherCurrentFolderStillWritesWhereTheSettingsWereRead) {
  makeForm();
  form->show();
  TempCurrentFolder elsewhere{"telvano-ui"};  // the user's file dialogs may move around

  QTest::mouseClick(form->Button4, Qt::LeftButton);

  EXPECT_EQ(ReadBytes(folder.path() / "TELVANO.ini"), (std::vector<uint8_t>{0x20, 0x00}));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "TELVANO.ini"));
}

}  // namespace

}  // namespace telvano
