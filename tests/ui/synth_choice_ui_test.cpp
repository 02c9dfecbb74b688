// The window's synthesizer choice: where it stands, what picking one does
// to the other controls and the preferences, the user's own instruments,
// and "Memory dump" asking the chosen one.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <fstream>

#include "commands/synth_choice_controls.h"
#include "commands/synth_table_loading.h"
#include "commands/window_preferences.h"
#include "form_harness.h"
#include "ui/auto_size_label.h"
#include "ui/bevel_frame.h"
#include "ui/pause_spin_box.h"
#include "ui/radio_group.h"

namespace telvano {

namespace {

class SynthChoiceUiTest : public ::testing::Test, public FormHarness<> {
 protected:
  void SetUp() override {
    settings.read();  // the preferences and synths.txt live in the test's folder
    preferences = &prefs;
  }
  // TearDown runs before the harness is destroyed, so the window goes away with the link already
  // marked closed.
  void TearDown() override { state->LinkClosed = true; }

  // As the user picks an item from the list.
  void pick(const QString& key) {
    // findText gives -1 for a name that is not listed. The ASSERT then leaves only pick(), and the
    // calling test runs on with the old choice.
    const int index = form->ComboBox2->findText(key);
    ASSERT_GE(index, 0) << key.toStdString();
    form->ComboBox2->setCurrentIndex(index);
    // Qt emits activated only for a user's own action, not for setCurrentIndex, so it is emitted
    // by hand.
    emit form->ComboBox2->activated(index);
  }

  // The window shown, its port opened as the user does it.
  void showWithPortOpen() {
    // The port name has to be typed before the click that opens it. A failing ASSERT returns from
    // this helper alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    makeForm();
    form->show();
    typePortName(QStringLiteral("ttyUSB0"));
    QTest::mouseClick(form->Button_Open, Qt::LeftButton);
    ASSERT_TRUE(state->PortOpen);
  }

  PreferencesFile prefs{settings};
};

TEST_F(SynthChoiceUiTest, TheChoiceStandsInThePanelUnderTheConverterLineAndCoversNothing) {
  makeForm();
  form->show();
  EXPECT_EQ(form->ComboBox2->parentWidget(), form->Panel1);
  EXPECT_EQ(form->ComboBox2->geometry(), QRect(168, 48, 89, 21));
  EXPECT_EQ(form->Label6->text(), QStringLiteral("synthesizer"));
  EXPECT_EQ(form->Label6->pos(), QPoint(104, 52));
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("any"));
  // Whatever converter Label1 names (it widens with its text), the choice
  // stays clear of it, and within the panel.
  auto noOverlap = [&](const char* when) {
    SCOPED_TRACE(when);
    // The list and its caption are each held against the panel's other visible children. The two
    // are left out of that loop and compared with each other below, by the width of the text.
    for (QWidget* added : {static_cast<QWidget*>(form->ComboBox2), static_cast<QWidget*>(form->Label6)}) {
      for (QObject* child : form->Panel1->children()) {
        auto* other = qobject_cast<QWidget*>(child);
        if (other == nullptr || other == added || other == form->ComboBox2 || other == form->Label6 ||
            !other->isVisible()) {
          continue;
        }
        EXPECT_FALSE(added->geometry().intersects(other->geometry()))
            << added->objectName().toStdString() << " on " << other->objectName().toStdString();
      }
    }
    // The caption starts at x = 104 and the list at 168, so the text may be at most 64 pixels wide
    // in the font in use.
    EXPECT_LE(form->Label6->x() + form->Label6->fontMetrics().horizontalAdvance(form->Label6->text()),
              form->ComboBox2->x());
    EXPECT_TRUE(form->Panel1->contentsRect().contains(form->ComboBox2->geometry()));
  };
  noOverlap("CTS");
  QTest::mouseClick(form->RadioGroup1->item(1), Qt::LeftButton);
  noOverlap("RTS");
  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
  noOverlap("USB");
}

// The three picks follow one another in the same window, so each also shows what is replaced and
// what is left over from the pick before.
TEST_F(SynthChoiceUiTest, PickingAnInstrumentFillsTheFieldAndThePaceAndKeepsThePace) {
  makeForm();
  form->show();
  pick(QStringLiteral("k1"));
  EXPECT_EQ(form->Edit_Data->text(), QStringLiteral("F0 40 00 01 00 03 00 00 F7"));
  EXPECT_EQ(form->SpinEdit_Pause->value(), 80);
  EXPECT_EQ(options.pauseAfterBlockMs, 80);
  EXPECT_EQ(options.chunkBytes, 16);
  EXPECT_EQ(options.chunkDelayMs, 70);
  // A pick has to reach three places: the control, the running options and the preferences, which
  // hold the numbers as text.
  EXPECT_EQ(prefs.value(kPauseAfterBlockKey), "80");
  EXPECT_EQ(prefs.value(kChunkBytesKey), "16");
  EXPECT_EQ(prefs.value(kChunkDelayKey), "70");
  EXPECT_TRUE(logHas(" Write pace: 80 ms after each block, chunks of up to 16 bytes, 70 ms after each "));

  // An instrument whose answer has several blocks ticks "multi blocks", as
  // the user's click would.
  pick(QStringLiteral("d50edit"));
  EXPECT_TRUE(form->CheckBox2->isChecked());
  EXPECT_TRUE(options.multiBlocks);
  EXPECT_EQ(options.expectedDumpBlocks, 7);
  // The 16 bytes that k1 brought do not linger: the next instrument puts the chunk size back to
  // the maximum, in the preferences too.
  EXPECT_EQ(options.chunkBytes, kMaxWriteChunkBytes);
  EXPECT_EQ(prefs.value(kChunkBytesKey), std::to_string(kMaxWriteChunkBytes));

  // Going back to "any" drops the expected block count from 7 to 0 but does not untick "multi
  // blocks".
  pick(QStringLiteral("any"));
  EXPECT_EQ(options.expectedDumpBlocks, 0);
  EXPECT_TRUE(form->CheckBox2->isChecked()) << "the user's controls stay as they are";
}

TEST_F(SynthChoiceUiTest, TheUsersOwnInstrumentsJoinTheListAndARefusedLineIsSaid) {
  std::ofstream(folder.path() / kUserSynthFileName) << "[mybox]\n"
                                                       "maker = Home\n"
                                                       "model = Box\n"
                                                       "holds = everything\n"
                                                       "request = F0 7D 0n F7\n"
                                                       "blocks = 1\n"
                                                       "bytes = 6\n"
                                                       "header = F0 7D\n"
                                                       "source = my notes\n"
                                                       "colour = blue\n";
  makeForm();
  // At least 1 rules out both a missing entry (-1) and one that has taken the first place in the
  // list.
  EXPECT_GE(form->ComboBox2->findText(QStringLiteral("mybox")), 1);
  EXPECT_GE(form->ComboBox2->findText(QStringLiteral("tx81z")), 1) << "the built-in ones stay";
  bool said = false;
  for (const std::string& line : log()) {
    if (line.rfind(" Instrument table: ", 0) == 0 && line.find("line 10") != std::string::npos) said = true;
  }
  EXPECT_TRUE(said) << ::testing::PrintToString(log());
}

TEST_F(SynthChoiceUiTest, MemoryDumpWithAnInstrumentChosenArmsAndSendsItsRequest) {
  ASSERT_NO_FATAL_FAILURE(showWithPortOpen());
  pick(QStringLiteral("tx81z"));
  // Blocks are counted from here, so whatever opening the port may have sent does not matter.
  const std::size_t sentBefore = engine.blocks.size();

  QTest::mouseClick(form->Button2, Qt::LeftButton);

  EXPECT_TRUE(state->DumpArmed);
  EXPECT_EQ(form->Button_Open->text(), QStringLiteral("STOP !"));
  // An ASSERT, because back() on an empty list would be undefined.
  ASSERT_EQ(engine.blocks.size(), sentBefore + 1);
  EXPECT_EQ(engine.blocks.back().bytes, (std::vector<uint8_t>{0xF0, 0x43, 0x20, 0x04, 0xF7}));
}

TEST_F(SynthChoiceUiTest, MemoryDumpWithAnyChosenSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(showWithPortOpen());
  // The field holds the very request that tx81z would send. With "any" chosen the click still arms
  // the capture, but the field's content stays unsent.
  form->Edit_Data->setText(QStringLiteral("F0 43 20 04 F7"));
  const std::size_t sentBefore = engine.blocks.size();
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_TRUE(state->DumpArmed);
  EXPECT_EQ(engine.blocks.size(), sentBefore) << "the user sends the typed request with Send test";
}

}  // namespace

}  // namespace telvano
