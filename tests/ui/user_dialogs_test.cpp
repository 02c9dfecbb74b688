// The real message boxes and file dialogs, answered by a timer in place of a
// user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "form_harness.h"
#include "ui/file_filter.h"
#include "ui/user_dialogs.h"
#include "commands/window_ops.h"

namespace telvano {

namespace {

// Runs `answer` on the modal dialog once it is up.
template <class Dialog>
void WhenUp(const std::function<void(Dialog*)>& answer) {
  // Call this before the dialog is opened: the opening call blocks, and the timer fires inside the
  // dialog's own event loop. The timer is on the heap because it outlives this function, and it
  // keeps its own copy of `answer`.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    // With no modal dialog up, or one of another type, the cast gives null and the timer tries
    // again 5 ms later.
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      // Stopped before `answer` runs, so one call answers one dialog. The timer is inside its own
      // signal here, so its deletion is left to the event loop.
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  poll->start(5);
}

class UserDialogsTest : public ::testing::Test {
 protected:
  // Qt needs an application object before any widget is made, so it is set up before the test body
  // opens a dialog.
  UserDialogsTest() { TestApp(); }
  QtUserDialogs dialogs;
};

TEST_F(UserDialogsTest, ErrorBoxHasItsCaptionIconAndOkButton) {
  QString title, text;
  QMessageBox::Icon icon{};
  QMessageBox::StandardButtons buttons;
  // The properties are copied out while the box is up and checked after showError returns. The
  // click on OK is what lets it return.
  WhenUp<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    box->button(QMessageBox::Ok)->click();
  });

  dialogs.showError(nullptr, QStringLiteral("       File too big !  (max 1.44 MB)  "));

  EXPECT_EQ(title, QStringLiteral("Error"));
  EXPECT_EQ(text, QStringLiteral("       File too big !  (max 1.44 MB)  "));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST_F(UserDialogsTest, QuestionHasNoCaptionNoIconAndAnswersYesOrNo) {
  for (auto pressed : {QMessageBox::Yes, QMessageBox::No}) {
    // Preset to values that the checks below refuse. An empty title would pass even if the box had
    // never been looked at.
    QString title = QStringLiteral("unset");
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    WhenUp<QMessageBox>([&, pressed](QMessageBox* box) {
      title = box->windowTitle();
      icon = box->icon();
      buttons = box->standardButtons();
      box->button(pressed)->click();
    });

    const bool answer = dialogs.askYesNo(nullptr, QStringLiteral("This file already exists, overwrite?"));

    EXPECT_EQ(answer, pressed == QMessageBox::Yes);
    EXPECT_EQ(title, QString());
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

TEST_F(UserDialogsTest, SaveDialogAddsTheSuffixOffersTheLastNameAndLeavesOverwritingToTheCommand) {
  TempCurrentFolder folder{"telvano-ui"};
  const QString last = QString::fromStdString((folder.path() / "last.syx").string());
  WriteBytes(folder.path() / "last.syx", {1});
  QString offered;
  // Starts as true, so only the look at the dialog's option can make the check below pass.
  bool confirmsOverwrite = true;
  QStringList filters;
  WhenUp<QFileDialog>([&](QFileDialog* dialog) {
    offered = dialog->selectedFiles().value(0);
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    filters = dialog->nameFilters();
    // The name is given without a suffix, and the dialog has to turn "newdump" into "newdump.syx".
    dialog->selectFile(QString::fromStdString((folder.path() / "newdump").string()));
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });

  const auto chosen = dialogs.chooseSaveFile(nullptr, QtNameFilters(kSysExFileFilter),
                                             QStringLiteral("syx"), last, QString());

  // An ASSERT, because reading an empty optional below would be undefined.
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, QString::fromStdString((folder.path() / "newdump.syx").string()));
  EXPECT_EQ(offered, last);
  EXPECT_FALSE(confirmsOverwrite);
  EXPECT_EQ(filters, QtNameFilters(kSysExFileFilter));
}

// Cancelling gives no value at all, which a caller can tell from an empty name.
TEST_F(UserDialogsTest, CancelledOpenDialogGivesNothing) {
  WhenUp<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });

  EXPECT_EQ(dialogs.chooseOpenFile(nullptr, QtNameFilters(kSysExFileFilter), QString(), QString()),
            std::nullopt);
}

TEST_F(UserDialogsTest, BothFileDialogsOpenInTheFolderGiven) {
  TempCurrentFolder current{"telvano-ui"};
  TempCurrentFolder given{"telvano-ui"};  // current folder now; the dialogs are sent elsewhere
  const QString folder = QString::fromStdString(given.path().string());
  // Makes the first folder current again. A dialog that ignored the folder it was given would then
  // have no reason to show the expected one.
  std::filesystem::current_path(current.path());
  std::vector<QString> shown;
  for (int which = 0; which < 2; ++which) {
    // Needed on each pass, as a timer is used up by the dialog it answers. The first pass opens
    // the open dialog, the second the save dialog.
    WhenUp<QFileDialog>([&](QFileDialog* dialog) {
      shown.push_back(dialog->directory().absolutePath());
      dialog->reject();
    });
    if (which == 0) {
      dialogs.chooseOpenFile(nullptr, QtNameFilters(kSysExFileFilter), QString(), folder);
    } else {
      dialogs.chooseSaveFile(nullptr, QtNameFilters(kSysExFileFilter), QStringLiteral("syx"),
                             QString(), folder);
    }
  }
  EXPECT_EQ(shown, (std::vector<QString>{folder, folder}));
}

}  // namespace

}  // namespace telvano
