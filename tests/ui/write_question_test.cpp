// The look before "Write to memory", through the window: the question, what
// No and Yes do, and the bar filling during the write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "form_harness.h"
#include "ui/progress_bevel.h"

namespace telvano {

namespace {

using Span = ProgressBevel::Span;

class WriteQuestionTest : public ::testing::Test, public FormHarness<> {
 protected:
  WriteQuestionTest() {
    makeForm();
    form->show();
    options.portName = "ttyUSB0";
    QTest::mouseClick(form->Button_Open, Qt::LeftButton);
  }
  void loadFile(const std::vector<uint8_t>& bytes) {
    const auto file = folder.path() / "voices.syx";
    WriteBytes(file, bytes);
    dialogs->openAnswers = {QString::fromStdString(file.string())};
    QTest::mouseClick(form->Bt_Load, Qt::LeftButton);
  }
};

// A Roland data set whose checksum does not match its data.
const std::vector<uint8_t> kBadRoland = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                         0x00, 0x7E, 0x00, 0x41, 0xF7};

TEST_F(WriteQuestionTest, NoSendsNothingYesWrites) {
  ASSERT_TRUE(state->PortOpen);
  loadFile(kBadRoland);
  EXPECT_TRUE(logHas(" Checksum wrong in block 1 "));
  ASSERT_TRUE(form->Bt_Store->isEnabled());

  dialogs->yesNoAnswers = {false};
  QTest::mouseClick(form->Bt_Store, Qt::LeftButton);
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_TRUE(dialogs->questions[0].contains(QStringLiteral("Block 1 has a wrong checksum")))
      << dialogs->questions[0].toStdString();
  EXPECT_TRUE(engine.blocks.empty());
  EXPECT_EQ(state->DataLength, static_cast<int32_t>(kBadRoland.size()));
  EXPECT_TRUE(form->Bt_Store->isEnabled()) << "still loaded, ready to write";
  EXPECT_EQ(form->Bevel2->span(), ProgressBevel::Span{});

  dialogs->yesNoAnswers = {true};
  QTest::mouseClick(form->Bt_Store, Qt::LeftButton);
  EXPECT_EQ(dialogs->questions.size(), 2u);
  EXPECT_EQ(engine.allBytes(), kBadRoland);
  // All of it handed to the port: the bar is full until the write finishes.
  EXPECT_EQ(form->Bevel2->span(), (ProgressBevel::Span{0, 471}));
}

TEST_F(WriteQuestionTest, SoundDataIsWrittenWithoutAsking) {
  std::vector<uint8_t> good = kBadRoland;
  good[7] = 0x7F;
  loadFile(good);
  QTest::mouseClick(form->Bt_Store, Qt::LeftButton);
  EXPECT_TRUE(dialogs->questions.empty());
  EXPECT_EQ(engine.allBytes(), good);
}

// The new lines are lines like any other: select all and copy gives them.
TEST_F(WriteQuestionTest, LogStaysSelectableAndCopyable) {
  loadFile(kBadRoland);
  form->Memo->selectAll();
  form->Memo->copy();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(copied, form->Memo->lines().join(QLatin1Char('\n')));
  EXPECT_TRUE(copied.contains(QStringLiteral(" 11 bytes in 1 block (Roland 41h) ")));
  EXPECT_EQ(form->Memo->selectedText(), copied);
}

class WindowProgressTest : public ::testing::Test, public FormHarness<> {
 protected:
  WindowProgressTest() { makeForm(); }
};

TEST_F(WindowProgressTest, TheWindowsBevel2IsTheBarAndKeepsItsPlace) {
  EXPECT_EQ(form->Bevel2->geometry(), QRect(16, 289, 473, 8));
  form->windowOps().setProgress(1, 2);
  EXPECT_EQ(form->Bevel2->span(), (Span{0, 235}));
  form->windowOps().setProgress(0, 0);
  EXPECT_EQ(form->Bevel2->span(), Span{});
  EXPECT_EQ(form->Bevel2->geometry(), QRect(16, 289, 473, 8));
}

}  // namespace

}  // namespace telvano
