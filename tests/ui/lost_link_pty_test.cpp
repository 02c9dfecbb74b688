// The main window on the real engine when the far end of its pseudo-terminal
// goes away: idle, during a capture (single and multi), a write and a test.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "form_harness.h"
#include "serial/tserial_event.h"
#include "support/pty_pair.h"
#include "transfer/memory_write.h"
#include "ui/auto_size_label.h"
#include "ui/status_light.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// Made before the window's harness and so destroyed after it: the engine
// lets go of the port before the pseudo-terminal goes away.
struct PtyHolder {
  std::unique_ptr<PtyPair> pty = std::make_unique<PtyPair>();
};

class LostLinkTest : public ::testing::Test, public PtyHolder, public FormHarness<Tserial_event> {
 protected:
  LostLinkTest() {
    makeForm();
    form->show();
  }

  void clickOpen() { QTest::mouseClick(form->Button_Open, Qt::LeftButton); }

  void openPty() {
    typePortName(QString::fromStdString(pty->path()));
    clickOpen();
    ASSERT_TRUE(state->PortOpen);
    ASSERT_TRUE(ServeUntil([&] { return logHas(" Connected !"); }));
    ASSERT_TRUE(ServeUntil([&] { return !state->Settling; }));
  }

  // Pulls the plug and waits for the window to notice.
  void loseLink() {
    lostPath = pty->path();
    pty->closeMaster();
    ASSERT_TRUE(ServeUntil([&] { return logHas(" Connection lost: " + lostPath + " "); }));
  }

  void expectShownClosed() {
    EXPECT_FALSE(state->PortOpen);
    EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Open"));
    EXPECT_TRUE(form->Button_Open->isEnabled());
    EXPECT_EQ(form->Label9->text(), QStringLiteral(" Closed"));
    EXPECT_FALSE(form->ApdStatusLight2->lit());
    EXPECT_TRUE(form->ComboBox1->isEnabled());
    EXPECT_TRUE(form->CheckBox1->isEnabled());
    for (QPushButton* b : {form->Button_Send, form->Button1, form->Button2, form->Button3,
                           form->Bt_Load, form->Bt_Store}) {
      EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
  }

  std::string lostPath;
};

TEST_F(LostLinkTest, IdlePortShowsClosedSaysSoAndAnotherPortOpens) {
  openPty();

  loseLink();

  expectShownClosed();
  EXPECT_TRUE(logHas(" Disconnected !"));
  // A command now says the port is closed instead of stalling.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(log(), std::vector<std::string>{" Open port first ! "});

  pty = std::make_unique<PtyPair>();
  openPty();
  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("Close"));
  clickOpen();
  ASSERT_TRUE(ServeUntil([&] { return state->LinkClosed.load(); }));
}

struct CaptureCase {
  const char* name;
  bool multi;
  Bytes sent;
  Bytes kept;
  std::string line;
};

class LostLinkCaptureTest : public LostLinkTest,
                            public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(LostLinkCaptureTest, KeepsTheCompleteBlocksForSaving) {
  const CaptureCase& c = GetParam();
  if (c.multi) QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
  openPty();
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  ASSERT_TRUE(pty->write(c.sent));
  ASSERT_TRUE(ServeUntil([&] { return state->DataLength == static_cast<int32_t>(c.sent.size()); }));

  loseLink();

  expectShownClosed();
  EXPECT_TRUE(logHas(c.line));
  EXPECT_EQ(state->DataLength, static_cast<int32_t>(c.kept.size()));
  if (c.kept.empty()) return;
  const auto file = folder.path() / "kept.syx";
  dialogs->saveAnswers = {QString::fromStdString(file.string())};
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(ReadBytes(file), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LostLinkCaptureTest,
    ::testing::Values(
        CaptureCase{"Single", false, {0xF0, 0x43, 0x00, 0x09, 0x20}, {},
                    " Memory dump incomplete: 0 bytes kept, last block cut off (5 bytes dropped) "},
        CaptureCase{"Multi", true,
                    {0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7, 0xF0, 0x43, 0x03},
                    {0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7},
                    " Memory dump incomplete: 8 bytes kept, last block cut off (3 bytes dropped) "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LostLinkTest, WriteEndsIncompleteAndNeverSaysCompleted) {
  // The virtual converter switches no lines around the write.
  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
  QTest::mouseClick(form->CheckBox2, Qt::LeftButton);
  openPty();
  // Far more than the pseudo-terminal holds while nobody reads it.
  const auto file = folder.path() / "big.syx";
  WriteBytes(file, Bytes(200000, 0x10));
  dialogs->openAnswers = {QString::fromStdString(file.string())};
  QTest::mouseClick(form->Bt_Load, Qt::LeftButton);
  ASSERT_EQ(state->DataLength, 200000);
  // Plain bytes, not SysEx: the write asks whether to go on.
  dialogs->yesNoAnswers = {true};
  QTest::mouseClick(form->Bt_Store, Qt::LeftButton);
  ASSERT_TRUE(ServeUntil([&] { return state->Progress < 200000 - 256; }));

  loseLink();

  expectShownClosed();
  EXPECT_FALSE(state->Write.running);
  EXPECT_FALSE(logHas(kWriteCompleted));
  bool incompleteLine = false;
  for (const auto& line : log()) {
    incompleteLine |= line.rfind(" Memory write incomplete: ", 0) == 0;
  }
  EXPECT_TRUE(incompleteLine);
}

TEST_F(LostLinkTest, TestEndsWithoutItsNoteOff) {
  openPty();
  // The plug is pulled during the chord's pause.
  QTimer::singleShot(400, form.get(), [this] { pty->closeMaster(); });

  QTest::mouseClick(form->Button_Send, Qt::LeftButton);

  EXPECT_FALSE(state->TestBusy);
  EXPECT_TRUE(logHas(" < 90 3C 7F 40 7F 43 7F "));
  EXPECT_FALSE(logHas(" < 80 3C 50 40 50 43 50 "));
  EXPECT_TRUE(logHas(" Connection lost: " + pty->path() + " "));
  expectShownClosed();
}

}  // namespace

}  // namespace telvano
