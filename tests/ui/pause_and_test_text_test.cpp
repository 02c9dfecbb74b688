// The main window's pause after each block and its test text: kept in
// preferences.ini, shown at start-up, set by the user.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <fstream>
#include <optional>

#include "commands/window_preferences.h"
#include "form_harness.h"
#include "ui/pause_spin_box.h"

namespace telvano {

namespace {

class PausePreferencesTest : public ::testing::Test, public FormHarness<> {
 protected:
  void SetUp() override {
    settings.read();  // the preferences go to the test's own folder
    preferences = &prefs;
  }
  void TearDown() override {
    // The fake engine reports no Closed: the window need not wait for it.
    state->LinkClosed = true;
  }
  void store(const std::string& lines) { std::ofstream(prefs.path()) << lines; }
  // As the user does it: a number typed into the box, then Enter.
  void typePause(const QString& digits) {
    form->SpinEdit_Pause->setFocus();
    QLineEdit* edit = form->SpinEdit_Pause->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(form->SpinEdit_Pause, digits);
    QTest::keyClick(form->SpinEdit_Pause, Qt::Key_Return);
  }

  PreferencesFile prefs{settings};
};

TEST_F(PausePreferencesTest, StartUpShowsTheStoredPauseAndText) {
  store("last-folder=/x\npause-after-block-ms=60\ntest-text=F0 43 20 09 F7\n");
  makeForm();
  EXPECT_EQ(form->SpinEdit_Pause->value(), 60);
  EXPECT_EQ(options.pauseAfterBlockMs, 60);
  EXPECT_EQ(form->Edit_Data->text(), QStringLiteral("F0 43 20 09 F7"));
}

TEST_F(PausePreferencesTest, TheUsersNumberSetsTheOptionAndIsKeptWithoutSendingTheTest) {
  makeForm();
  form->show();
  form->windowOps().clearLog();

  typePause(QStringLiteral("250"));
  EXPECT_EQ(options.pauseAfterBlockMs, 250);
  EXPECT_EQ(prefs.value(kPauseAfterBlockKey), "250");
  // Enter took the number; "Send test" would have said the port is closed.
  EXPECT_TRUE(log().empty()) << ::testing::PrintToString(log());

  QTest::keyClick(form->SpinEdit_Pause, Qt::Key_Up);
  EXPECT_EQ(options.pauseAfterBlockMs, 260);
  typePause(QStringLiteral("5000"));
  QTest::keyClick(form->SpinEdit_Pause, Qt::Key_Up);
  EXPECT_EQ(options.pauseAfterBlockMs, 5000) << "the box holds it to its range";
  EXPECT_EQ(prefs.value(kPauseAfterBlockKey), "5000");
  EXPECT_EQ(prefs.value("last-folder"), std::nullopt);
}

TEST_F(PausePreferencesTest, TheProgramsValueRunsTheHandlerOnceAndOnlyOnChange) {
  makeForm();
  int changes = 0;
  QObject::connect(form->SpinEdit_Pause, &QSpinBox::valueChanged, [&changes] { ++changes; });
  form->windowOps().setValue(Control::SpinEdit_Pause, 100);
  EXPECT_EQ(options.pauseAfterBlockMs, 100);
  EXPECT_EQ(prefs.value(kPauseAfterBlockKey), "100");
  EXPECT_EQ(changes, 0) << "the user's signal stays quiet";
  options.pauseAfterBlockMs = 5;
  form->windowOps().setValue(Control::SpinEdit_Pause, 100);
  EXPECT_EQ(options.pauseAfterBlockMs, 5) << "no change, no handler";
  EXPECT_EQ(form->windowOps().value(Control::SpinEdit_Pause), 100);
}

TEST_F(PausePreferencesTest, TheTextSentIsKeptAndComesBackInTheNextRun) {
  makeForm();
  form->show();
  typePortName(QStringLiteral("ttyUSB0"));
  QTest::mouseClick(form->Button_Open, Qt::LeftButton);
  ASSERT_TRUE(state->PortOpen);
  form->Edit_Data->setText(QStringLiteral(" hello synth "));
  QTest::mouseClick(form->Button_Send, Qt::LeftButton);
  ASSERT_EQ(engine.blocks.size(), 1u);
  EXPECT_EQ(prefs.value(kTestTextKey), " hello synth ");

  // A later reset empties the field; the kept text stays for the next run.
  state->LinkClosed = true;
  form.reset();
  makeForm();
  EXPECT_EQ(form->Edit_Data->text(), QStringLiteral(" hello synth "));
}

}  // namespace

}  // namespace telvano
