// The question before an unsaved dump is dropped, and the keys at start and
// in the port box, through the real window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "form_harness.h"
#include "transfer/dump_capture.h"
#include "transfer/unsaved_dump.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// A fake engine that, like the real one, reports Closed once it is closed,
// so that Exit and the close box do not wait for ever.
struct ReportingFake : FakeSerialLink {
  // The base records the close first, then the report is made from inside this call, on the
  // caller's thread. Without a handler nothing is reported.
  void close_port() override {
    FakeSerialLink::close_port();
    if (handler) handler(*this, ToCode(SerialEvent::Closed));
  }
};

// One complete block, F0 to F7. Its 8 bytes are the "(8 bytes)" in the question's text.
const Bytes kDump{0xF0, 0x43, 0x00, 0x09, 0x20, 0x01, 0x02, 0xF7};

// Every test on this fixture starts with the port open and one complete dump captured but not
// saved. The constructor gets there by the user's own clicks, and only the incoming bytes are fed
// in directly.
class UnsavedDumpWindow : public ::testing::Test, public FormHarness<ReportingFake> {
 protected:
  UnsavedDumpWindow() {
    makeForm();
    form->show();
    QTest::mouseClick(form->Button_Open, Qt::LeftButton);
    // Cleared by hand between opening the port and asking for the dump, so the test need not wait
    // for it.
    state->Settling = false;
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The engine's chunk, as the dispatch hands it over on the UI thread.
    HandleIncomingBytes(form->context(), kDump.data(), static_cast<int>(kDump.size()));
  }
  // Nothing is left to ask about when the harness closes the window.
  ~UnsavedDumpWindow() override { state->DumpUnsaved = false; }

  // What a No must leave untouched: the data, its unsaved mark, the port and the window. The count
  // of close calls shows that closing was not even begun.
  void expectDumpKept() {
    EXPECT_EQ(state->DataLength, static_cast<int32_t>(kDump.size()));
    EXPECT_TRUE(state->DumpUnsaved);
    EXPECT_TRUE(state->PortOpen);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(engine.closeCalls, 0);
  }
};

// One command that would lose the dump. The name becomes the end of the test's name, and wentOn is
// checked both after a Yes and when the dump was saved beforehand.
struct AskCase {
  const char* name;
  std::function<void(UnsavedDumpWindow&, TForm1&)> command;
  // After a Yes: the command went on.
  std::function<bool(TForm1&, TransferState&)> wentOn;
};

// Adds the parameter to the same window, so the plain TEST_F cases and these start from one state.
class UnsavedDumpQuestion : public UnsavedDumpWindow,
                            public ::testing::WithParamInterface<AskCase> {};

TEST_P(UnsavedDumpQuestion, NoKeepsEverything) {
  ASSERT_TRUE(state->DumpUnsaved);
  dialogs->yesNoAnswers = {false};

  GetParam().command(*this, *form);

  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_EQ(dialogs->questions[0].toStdString(),
            "The memory dump (8 bytes) has not been saved and will be lost. Continue?");
  expectDumpKept();
  // A refused command leaves nothing on disk either, not even a settings file.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "TELVANO.ini"));
}

TEST_P(UnsavedDumpQuestion, YesGoesOn) {
  dialogs->yesNoAnswers = {true};

  GetParam().command(*this, *form);

  EXPECT_EQ(dialogs->questions.size(), 1u);
  EXPECT_TRUE(GetParam().wentOn(*form, *state));
}

// Saves through the window's own button and reads the file back, so that the missing question is
// due to a save that really took place.
TEST_P(UnsavedDumpQuestion, NotAskedOnceTheDumpIsSaved) {
  dialogs->saveAnswers = {QString::fromStdString((folder.path() / "d.syx").string())};
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ASSERT_EQ(ReadBytes(folder.path() / "d.syx"), kDump);

  GetParam().command(*this, *form);

  EXPECT_TRUE(dialogs->questions.empty());
  EXPECT_TRUE(GetParam().wentOn(*form, *state));
}

// Four commands run through three tests each, twelve in all, with names that end as in
// YesGoesOn/ClosePort.
INSTANTIATE_TEST_SUITE_P(
    Commands, UnsavedDumpQuestion,
    ::testing::Values(
        AskCase{"Exit",
                [](UnsavedDumpWindow&, TForm1& f) {
                  QTest::mouseClick(f.Button4, Qt::LeftButton);
                },
                [](TForm1& f, TransferState&) { return !f.isVisible(); }},
        AskCase{"CloseBox", [](UnsavedDumpWindow&, TForm1& f) { f.close(); },
                [](TForm1& f, TransferState&) { return !f.isVisible(); }},
        AskCase{"ClosePort",
                [](UnsavedDumpWindow&, TForm1& f) {
                  QTest::mouseClick(f.Button_Open, Qt::LeftButton);
                },
                [](TForm1&, TransferState& s) { return !s.PortOpen; }},
        AskCase{"MemoryDump",
                [](UnsavedDumpWindow&, TForm1& f) {
                  QTest::mouseClick(f.Button2, Qt::LeftButton);
                },
                [](TForm1& f, TransferState& s) {
                  // An empty buffer alone could mean that the dump was merely dropped. The "STOP
                  // !" caption shows that a new capture is running.
                  return s.DataLength == 0 && f.Button_Open->text() == QStringLiteral("STOP !");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The one question comes from asking for a second dump over the unsaved first one, and Yes starts
// the capture. Two bytes of an unfinished block then arrive. Stopping must leave the count at 1,
// although data has been received.
TEST_F(UnsavedDumpWindow, StopDuringACaptureCancelsWithoutAsking) {
  dialogs->yesNoAnswers = {true};
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  ASSERT_EQ(dialogs->questions.size(), 1u);
  const Bytes part{0xF0, 0x43};
  HandleIncomingBytes(form->context(), part.data(), 2);

  QTest::mouseClick(form->Button_Open, Qt::LeftButton);  // "STOP !"

  EXPECT_EQ(dialogs->questions.size(), 1u);
  EXPECT_FALSE(state->PortOpen);
}

// Starts from a window that has just been shown, with no port opened and no dump, unlike the
// fixture above.
class KeysAtStart : public ::testing::Test, public FormHarness<ReportingFake> {};

TEST_F(KeysAtStart, EnterRightAfterStartDoesNotExit) {
  makeForm();
  form->show();
  // The key goes to whichever widget has the focus at start, as it would for a user. Button4 is
  // Exit, so it must not be that widget.
  QWidget* focused = form->focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(focused, form->Button4);

  QTest::keyClick(focused, Qt::Key_Return);

  EXPECT_TRUE(form->isVisible());
}

TEST_F(KeysAtStart, EnterInThePortBoxOpensThePort) {
  makeForm();
  form->show();
  form->ComboBox1->lineEdit()->setFocus();
  typePortName(QStringLiteral("ttyUSB1"));
  form->windowOps().clearLog();

  QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Return);

  // Exactly one open: Enter must not be handled twice, by the box and again by a button.
  ASSERT_EQ(engine.openCalls.size(), 1u);
  EXPECT_EQ(engine.openCalls[0].name, "ttyUSB1");
  EXPECT_TRUE(state->PortOpen);
  // Enter must not reach the sending of the test data as well.
  EXPECT_TRUE(engine.blocks.empty()) << "no test was sent";
}

}  // namespace

}  // namespace telvano
