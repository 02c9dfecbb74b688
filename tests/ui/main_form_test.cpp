// The main window as it starts, and the Qt side of the window operations.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <thread>

#include "form_harness.h"
#include "commands/converter_controls.h"
#include "commands/window_ops.h"
#include "ui/auto_size_label.h"
#include "ui/file_filter.h"
#include "ui/pause_spin_box.h"
#include "ui/radio_group.h"
#include "ui/status_light.h"
#include "support/options_builder.h"

namespace telvano {

namespace {

// Checks the main window's look at start and the operations that commands call on it. A table of
// designed controls drives the layout tests; the other tests click, type or call windowOps() and
// then read the widgets, the options and the log. The form takes its settings, ports and
// preferences when it is built, so fixtures that need special ones prepare them before makeForm,
// while the others build the form in their constructor. File dialogs are answered from lists
// filled in beforehand.
struct ControlCase {
  const char* name;
  const char* parent;  // "Form1" or "Panel1"
  // Counted from the parent's corner, not the window's: Label1 at 104,29 in Panel1, itself at
  // 16,360, stands at 120,389 in the window.
  QRect place;
  // An empty string is still compared, so Edit_Data must start empty; only a null pointer skips
  // the check.
  const char* text;    // nullptr: not a text control
  // For these the designed size is a lower limit; for the others it must match exactly.
  bool growsWithText;  // a label that widens to fit a wider font
};

// The designed controls: place and size within their parent, and text.
const ControlCase kControls[] = {
    {"Memo", "Form1", {0, 0, 497, 257}, nullptr, false},
    {"Label4", "Form1", {16, 272, 601, 13}, nullptr, false},
    {"Bevel2", "Form1", {16, 289, 473, 8}, nullptr, false},
    {"ComboBox1", "Form1", {16, 312, 89, 21}, nullptr, false},
    {"Label2", "Form1", {112, 316, 19, 13}, "Port", true},
    {"Edit_Data", "Form1", {192, 312, 201, 21}, "", false},
    {"Button_Send", "Form1", {400, 312, 89, 25}, "Send test", false},
    {"CheckBox1", "Form1", {24, 336, 97, 17}, "virtual  (USB)", false},
    {"Label5", "Form1", {192, 340, 113, 13}, "pause after each block", true},
    {"SpinEdit_Pause", "Form1", {312, 337, 81, 21}, nullptr, false},
    {"Panel1", "Form1", {16, 360, 473, 73}, nullptr, false},
    {"RadioGroup1", "Panel1", {16, 6, 73, 57}, nullptr, false},
    {"Label1", "Panel1", {104, 29, 202, 16}, "CTS  handshake      38400 Bd", true},
    {"Label3", "Panel1", {408, 14, 50, 13}, "Port status", true},
    {"ApdStatusLight2", "Panel1", {424, 32, 13, 11}, nullptr, false},
    {"Label9", "Panel1", {413, 48, 32, 13}, "Closed", true},
    {"Button_Open", "Form1", {512, 24, 89, 25}, "Open port", false},
    {"Button2", "Form1", {512, 72, 89, 25}, "Memory dump", false},
    {"Button1", "Form1", {512, 112, 91, 25}, "SysEx file save", false},
    {"CheckBox2", "Form1", {520, 156, 97, 17}, "multi blocks", false},
    {"Bt_Load", "Form1", {512, 192, 89, 25}, "SysEx file open", false},
    {"Bt_Store", "Form1", {512, 232, 89, 25}, "Write to memory", false},
    {"Bevel1", "Form1", {512, 288, 89, 89}, nullptr, false},
    {"Label8", "Form1", {522, 304, 65, 21}, "TELVANO", true},
    {"Button3", "Form1", {520, 336, 73, 25}, "About", false},
    {"Button4", "Form1", {512, 406, 89, 25}, "Exit", false},
};

// Tries the widget kinds in turn, since they share no common text method. A widget of another kind
// gets a marker text, so a wrong table entry shows up as a failed comparison and not as a crash.
QString TextOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return QStringLiteral("<no text>");
}

// The window is built with no settings file and is not shown; a test that depends on being visible
// calls show() itself.
class MainFormStartTest : public ::testing::Test, public FormHarness<> {
 protected:
  MainFormStartTest() { makeForm(); }
};

TEST_F(MainFormStartTest, EveryControlStandsWhereDesignedWithItsText) {
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    // The search goes through all levels by object name, so it finds a control under a wrong
    // parent too; that is why the parent is compared separately.
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
    EXPECT_EQ(w->pos(), c.place.topLeft());
    if (c.growsWithText) {
      EXPECT_GE(w->width(), c.place.width());
      EXPECT_GE(w->height(), c.place.height());
      // Grown or not, the whole text is visible.
      EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(TextOf(w)));
    } else {
      EXPECT_EQ(w->size(), c.place.size());
    }
    if (c.text != nullptr) {
      EXPECT_EQ(TextOf(w), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(w->isEnabled());
  }
  // The table skips this label's text with a null pointer, so its 126 blanks are checked here.
  EXPECT_EQ(form->Label4->text(), QString(126, QLatin1Char(' ')));
}

TEST_F(MainFormStartTest, WindowIsFixedInSizeWithoutMaximizeButton) {
  EXPECT_EQ(form->windowTitle(),
            QStringLiteral("    TELVANO    ( MIDI - RS232 /USB   for Linux )    20.11.2017 "));
  EXPECT_EQ(form->size(), QSize(622, 451));
  // Equal limits are what keep the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(MainFormStartTest, ChoicesStartAsDesigned) {
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->CheckBox2->isChecked());
  EXPECT_EQ(form->RadioGroup1->itemIndex(), 0);
  EXPECT_EQ(form->RadioGroup1->item(0)->text(), QStringLiteral("CTS"));
  EXPECT_EQ(form->RadioGroup1->item(1)->text(), QStringLiteral("RTS"));
  EXPECT_EQ(form->Edit_Data->maxLength(), 250);
  EXPECT_FALSE(form->Timer1->isActive());
  // In milliseconds, so a running timer ticks ten times a second.
  EXPECT_EQ(form->Timer1->interval(), 100);
  EXPECT_FALSE(form->ApdStatusLight2->lit());
  EXPECT_EQ(form->ApdStatusLight2->shownColor(), QColor(192, 192, 192));
  EXPECT_TRUE(form->ComboBox1->isEditable());
  EXPECT_EQ(form->SpinEdit_Pause->value(), 0);
  EXPECT_EQ(form->SpinEdit_Pause->minimum(), 0);
  EXPECT_EQ(form->SpinEdit_Pause->maximum(), 5000);
  EXPECT_EQ(form->SpinEdit_Pause->suffix(), QStringLiteral(" ms"));
}

TEST_F(MainFormStartTest, ThePauseRowSharesNoPlaceWithAnotherControl) {
  // Shown first, so that the labels have the size their real font gives them before rectangles are
  // compared.
  form->show();
  for (QWidget* added : {static_cast<QWidget*>(form->Label5),
                         static_cast<QWidget*>(form->SpinEdit_Pause)}) {
    for (const ControlCase& c : kControls) {
      auto* other = form->findChild<QWidget*>(QString::fromLatin1(c.name));
      // geometry() counts from the parent, so only controls directly on the form can be compared.
      // Those inside Panel1 are covered by the panel's own rectangle.
      if (other == added || other->parentWidget() != form.get()) continue;
      // Label5 starts at x 192 and the spin box at 312, in overlapping rows. The label may
      // therefore widen from its designed 113 pixels to 120 before the two share a column.
      EXPECT_FALSE(added->geometry().intersects(other->geometry()))
          << added->objectName().toStdString() << " on " << c.name;
    }
  }
  EXPECT_FALSE(form->Label5->geometry().intersects(form->SpinEdit_Pause->geometry()));
  // The label's text is not cut, whichever font it got.
  EXPECT_LE(form->Label5->x() + form->Label5->fontMetrics().horizontalAdvance(form->Label5->text()),
            form->SpinEdit_Pause->x());
}

TEST_F(MainFormStartTest, LogPaneIsBlackWithLimeTextAndReadOnly) {
  const QPalette p = form->Memo->palette();
  EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(p.color(QPalette::Text), QColor(0, 255, 0));
  // With both bars always present, the text area does not change size when the log outgrows it.
  EXPECT_EQ(form->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_EQ(form->Label8->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST_F(MainFormStartTest, TabOrderBeginsWithExitAndEndsWithTheLog) {
  const std::vector<QWidget*> expected = {
      form->Button4,   form->Button_Open, form->Button2,  form->Button1,
      form->Bt_Load,   form->Bt_Store,    form->Button_Send, form->Edit_Data,
      form->SpinEdit_Pause, form->Button3,   form->RadioGroup1->item(0), form->RadioGroup1->item(1),
      form->ComboBox1, form->CheckBox1,   form->CheckBox2, form->Memo};
  // The focus chain holds every widget; the designed controls must come in
  // this order in it.
  std::vector<QWidget*> chain;
  QWidget* w = form->Button4;
  // The focus chain is a ring, so the walk needs its own end: it stops when all 16 controls are
  // found, or after 1000 steps if one is missing, and then the comparison fails.
  for (int step = 0; step < 1000 && chain.size() < expected.size(); ++step) {
    const bool designed = std::find(expected.begin(), expected.end(), w) != expected.end();
    // Inner widgets, such as the port box's edit field, are passed over, and a control met again
    // on a second round is not added twice.
    if (designed && std::find(chain.begin(), chain.end(), w) == chain.end()) chain.push_back(w);
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(chain, expected);
}

TEST_F(MainFormStartTest, LogStartsWithTheDesignedEmptyLineBeforeTheStartUpLine) {
  // No settings file: the stored name is empty and not in the list.
  EXPECT_EQ(log(), (std::vector<std::string>{"", " Port    not exists"}));

  // After clearing, the first appended line must become line one, with no empty line left before
  // it as there is at the start.
  form->windowOps().clearLog();
  form->windowOps().appendLog(" one");
  form->windowOps().appendLog(" two");
  EXPECT_EQ(log(), (std::vector<std::string>{" one", " two"}));
}

TEST_F(MainFormStartTest, LogKeepsEveryLineAndShowsTheNewestWhenTheWindowIsServed) {
  form->show();
  form->windowOps().clearLog();
  // No events are served between these calls, so the lines must be complete in the log while the
  // painting is still pending.
  for (int i = 0; i < 5000; ++i) form->windowOps().appendLog(" > " + std::to_string(i) + " ");

  const auto lines = log();
  ASSERT_EQ(lines.size(), 5000u);
  EXPECT_EQ(lines.front(), " > 0 ");
  EXPECT_EQ(lines.back(), " > 4999 ");
  // Painting waits for the next frame, unless the window is served.
  EXPECT_TRUE(form->Memo->framePending());
  form->windowOps().processPendingWork();
  EXPECT_FALSE(form->Memo->framePending());
  // The view follows the newest line.
  EXPECT_EQ(form->Memo->verticalScrollBar()->value(), form->Memo->verticalScrollBar()->maximum());
}

TEST_F(MainFormStartTest, EnterInTheTestDataFieldPressesSendTest) {
  form->show();
  form->Edit_Data->setFocus();
  // Removes the start-up lines, so that what is compared below comes from the key press alone.
  form->windowOps().clearLog();

  QTest::keyClick(form->Edit_Data, Qt::Key_Return);

  // "Send test" with the port closed says so.
  EXPECT_EQ(log(), (std::vector<std::string>{" Open port first ! "}));
}

// Leaves makeForm to each test, because the settings file and the port list must be in place
// before the window is built.
class StartUpSettingsTest : public ::testing::Test, public FormHarness<> {};

// The first byte holds the choices: 0x20 with none set, plus 1 for "RTS", 2 for virtual and 4 for
// multi blocks, which gives 0x27. The port name and a zero byte follow.
TEST_F(StartUpSettingsTest, StoredChoicesRunTheClickHandlersAndSelectThePort) {
  // "RTS", virtual, multi blocks; port ttyUSB1 (present).
  std::vector<uint8_t> file{0x27};
  for (char ch : std::string("ttyUSB1")) file.push_back(static_cast<uint8_t>(ch));
  file.push_back(0);
  WriteBytes(folder.path() / "TELVANO.ini", file);

  makeForm();

  EXPECT_EQ(form->RadioGroup1->itemIndex(), 1);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_TRUE(form->CheckBox2->isChecked());
  // A restored check mark alone would not disable the group or change the caption; both show that
  // the click handler ran. The virtual caption must win although "RTS" is stored as well.
  EXPECT_FALSE(form->RadioGroup1->isEnabled());
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Virtual COM  -  MIDI  31250 Bd"));
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ttyUSB1"));
  EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
  // The stored port is in the list, so no line about a missing port follows the empty one.
  EXPECT_EQ(log(), std::vector<std::string>{""});
  EXPECT_EQ(options.portName, "ttyUSB1");
  EXPECT_TRUE(RtsKept(options) && UsbChosen(options) && options.multiBlocks);
}

TEST_F(StartUpSettingsTest, PortListComesFromTheProbeInItsOrder) {
  // An order that sorting by name would change: it would put ttyACM0 first and ttyUSB10 before
  // ttyUSB2.
  ports = {"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS1"};
  makeForm();

  QStringList items;
  for (int i = 0; i < form->ComboBox1->count(); ++i) items << form->ComboBox1->itemText(i);
  EXPECT_EQ(items, (QStringList{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS1"}));
  // Without a stored name the box stays empty and does not settle on the first port.
  EXPECT_EQ(form->ComboBox1->currentText(), QString());
}

TEST_F(StartUpSettingsTest, OpeningTheDropDownListsThePortsPresentNow) {
  makeForm();
  typePortName(QStringLiteral("/dev/pts/9"));
  // The list may already have been read at the start, so only the difference counts: one opening,
  // one reading.
  const int before = listings;
  // A converter plugged in after the start, known by its stable link.
  const std::string link = "/dev/serial/by-id/usb-Acme_MIDI_Cable_0042-if00-port0";
  ports = {link, "ttyUSB0", "ttyUSB3"};
  descriptions[link] = "ttyUSB3";
  descriptions["ttyUSB3"] = "MIDI Cable (Acme)";

  form->ComboBox1->showPopup();

  EXPECT_EQ(listings, before + 1);
  QStringList items;
  for (int i = 0; i < form->ComboBox1->count(); ++i) items << form->ComboBox1->itemText(i);
  EXPECT_EQ(items, (QStringList{QString::fromStdString(link), "ttyUSB0", "ttyUSB3"}));
  // The description is kept under its own role, so the item text stays a bare name that can be
  // opened as a port.
  EXPECT_EQ(form->ComboBox1->itemData(2, PortComboBox::kDescriptionRole).toString(),
            QStringLiteral("MIDI Cable (Acme)"));
  // What the user typed stays, and the log says nothing.
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("/dev/pts/9"));
  // Refilling a combo box can change its current text; that must neither replace the typed name
  // nor reach the options.
  EXPECT_EQ(options.portName, "/dev/pts/9");
  EXPECT_EQ(log(), (std::vector<std::string>{"", " Port    not exists"}));
  // The list is wide enough for the link and its description; the box keeps
  // its place and size.
  EXPECT_GT(form->ComboBox1->view()->minimumWidth(), form->ComboBox1->width());
  EXPECT_EQ(form->ComboBox1->geometry(), QRect(16, 312, 89, 21));

  // Choosing the link stores its path alone, not its description.
  QTest::keyClick(form->ComboBox1->view(), Qt::Key_Home);
  // Home has moved to the first entry, the link, and Return accepts it as the user would.
  QTest::keyClick(form->ComboBox1->view(), Qt::Key_Return);
  EXPECT_EQ(form->ComboBox1->currentText(), QString::fromStdString(link));
  EXPECT_EQ(options.portName, link);
  form->ComboBox1->hidePopup();
}

class WindowOpsTest : public ::testing::Test, public FormHarness<> {
 protected:
  WindowOpsTest() { makeForm(); }
  // The same interface the commands use, so these tests act as the program does and not as the
  // user.
  WindowOps& ops() { return form->windowOps(); }
};

TEST_F(WindowOpsTest, ProgramChangeOfTheVirtualBoxRunsItsHandlerOnlyOnChange) {
  ops().setChecked(Control::CheckBox1, true);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Virtual COM  -  MIDI  31250 Bd"));
  EXPECT_FALSE(form->RadioGroup1->isEnabled());

  // The handler rewrites this caption, so a marker that survives the next call proves that it did
  // not run.
  form->Label1->setText(QStringLiteral("marker"));
  ops().setChecked(Control::CheckBox1, true);  // already checked: nothing runs
  EXPECT_EQ(form->Label1->text(), QStringLiteral("marker"));

  ops().setChecked(Control::CheckBox1, false);
  // With the virtual box cleared, the caption comes from the radio group again, where item 0 is
  // still chosen.
  EXPECT_EQ(form->Label1->text(), QStringLiteral("CTS  handshake      38400 Bd"));
  EXPECT_TRUE(form->RadioGroup1->isEnabled());
}

TEST_F(WindowOpsTest, ProgramChangeOfTheRadioGroupRunsItsHandlerOnlyOnChange) {
  ops().setItemIndex(Control::RadioGroup1, 1);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("RTS  handshake   38400/19200 Bd"));
  EXPECT_EQ(ops().itemIndex(Control::RadioGroup1), 1);

  form->Label1->setText(QStringLiteral("marker"));
  ops().setItemIndex(Control::RadioGroup1, 1);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("marker"));

  // Choosing no item is a change too, so the handler runs and replaces the marker; with -1 it
  // writes the same caption as for item 1.
  ops().setItemIndex(Control::RadioGroup1, -1);
  EXPECT_EQ(ops().itemIndex(Control::RadioGroup1), -1);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("RTS  handshake   38400/19200 Bd"));
}

TEST_F(WindowOpsTest, UsersClicksRunTheConverterHandlers) {
  form->show();
  QTest::mouseClick(form->RadioGroup1->item(1), Qt::LeftButton);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("RTS  handshake   38400/19200 Bd"));

  // A click on the item already chosen changes nothing.
  form->Label1->setText(QStringLiteral("marker"));
  QTest::mouseClick(form->RadioGroup1->item(1), Qt::LeftButton);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("marker"));

  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Virtual COM  -  MIDI  31250 Bd"));
  EXPECT_FALSE(form->RadioGroup1->isEnabled());
}

TEST_F(WindowOpsTest, PortBoxRunsItsChangeHandlerForTheUserOnly) {
  // A value that no step below would store, so any unwanted run of the change handler shows.
  options.portName = "stored";
  // A name in the list selects its item, while an unknown one, as in the next call, is only shown
  // as text.
  ops().setText(Control::ComboBox1, "ttyUSB1");
  EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
  ops().setText(Control::ComboBox1, "/dev/pts/3");
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("/dev/pts/3"));
  EXPECT_EQ(options.portName, "stored");

  form->show();
  typePortName(QStringLiteral("/dev/x"));
  EXPECT_EQ(options.portName, "/dev/x");
  // Every edit is stored at once, without Enter: "/dev/x" becomes "/dev/".
  QTest::keyClick(form->ComboBox1->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(options.portName, "/dev/");

  // A pick from the list (here by the arrow key) takes the item's name.
  form->ComboBox1->setCurrentIndex(0);
  // From item 0 the arrow goes to item 1, and this time the name must reach the options.
  QTest::keyClick(form->ComboBox1, Qt::Key_Down);
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ttyUSB1"));
  EXPECT_EQ(options.portName, "ttyUSB1");
}

TEST_F(WindowOpsTest, LampAndTimerFollowTheirOperations) {
  ops().setPortLamp(true);
  EXPECT_TRUE(form->ApdStatusLight2->lit());
  EXPECT_EQ(form->ApdStatusLight2->shownColor(), QColor(0, 255, 0));
  ops().setPortLamp(false);
  EXPECT_FALSE(form->ApdStatusLight2->lit());
  EXPECT_EQ(form->ApdStatusLight2->shownColor(), QColor(192, 192, 192));

  // The timer is no widget; for it, enabling means starting.
  ops().setEnabled(Control::Timer1, true);
  EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(WindowOpsTest, LabelsWidenForLongerCaptionsButKeepTheirPlace) {
  // The leading blank makes this longer than the designed "Closed", so the label has to grow to
  // the right from its fixed corner.
  ops().setText(Control::Label9, " Closed");
  EXPECT_EQ(form->Label9->pos(), QPoint(413, 48));
  EXPECT_GE(form->Label9->width(),
            form->Label9->fontMetrics().horizontalAdvance(QStringLiteral(" Closed")));
  EXPECT_EQ(ops().text(Control::Label9), " Closed");
}

TEST_F(WindowOpsTest, FileDialogsGetQtFiltersAndTheSaveDialogRemembersTheName) {
  // Answers are used up in order, and nullopt stands for a cancelled dialog.
  dialogs->saveAnswers = {QStringLiteral("/tmp/first.syx"), std::nullopt};
  dialogs->openAnswers = {QStringLiteral("/tmp/in.syx")};

  EXPECT_EQ(ops().chooseSaveFile(kSysExFileFilter, "syx"), "/tmp/first.syx");
  EXPECT_EQ(ops().chooseSaveFile(kSysExFileFilter, "syx"), std::nullopt);
  EXPECT_EQ(ops().chooseOpenFile(kSysExFileFilter, ""), "/tmp/in.syx");

  const QStringList qtFilters{QStringLiteral("SysEx Files (*.syx)"), QStringLiteral("All Files (*)")};
  ASSERT_EQ(dialogs->saveFilters.size(), 2u);
  EXPECT_EQ(dialogs->saveFilters[0], qtFilters);
  EXPECT_EQ(dialogs->openFilters[0], qtFilters);
  EXPECT_EQ(dialogs->saveSuffixes[0], QStringLiteral("syx"));
  // The first dialog opens without a name, the second with the path chosen in the first.
  EXPECT_EQ(dialogs->saveNames, (std::vector<QString>{QString(), QStringLiteral("/tmp/first.syx")}));
}

// With preferences, each file dialog starts in the folder of the file chosen
// last, in this run or an earlier one; the first ever starts at home.
namespace fs = std::filesystem;

// Builds the window with a preferences file, which the other fixtures here do without.
class DialogFolderTest : public ::testing::Test, public FormHarness<> {
 protected:
  void SetUp() override {
    settings.read();  // the folder the preferences go to: the test's own
    fs::create_directories(folder.path() / "dumps");
    fs::create_directories(folder.path() / "other");
    // The harness gets only a pointer; the fixture owns the object. It must be set before makeForm
    // so that the new window has it.
    preferences = &prefs;
    makeForm();
  }
  QString in(const char* sub) const { return QString::fromStdString((folder.path() / sub).string()); }

  // Bases are constructed before members, so the harness's settings already exist when this one
  // takes them.
  PreferencesFile prefs{settings};
};

TEST_F(DialogFolderTest, FileDialogsStartInTheFolderUsedLast) {
  namespace fs = std::filesystem;
  // The expected first folder is read from the environment, so the test cannot go on without a
  // usable home folder.
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home != nullptr && fs::is_directory(home));
  // Opening and saving share one remembered folder: the first dialog starts at home, the save
  // dialog in "dumps", and the last one in "other", where the save went.
  dialogs->openAnswers = {in("dumps/in.syx"), std::nullopt};
  dialogs->saveAnswers = {in("other/out.syx")};

  form->windowOps().chooseOpenFile(kSysExFileFilter, "");
  form->windowOps().chooseSaveFile(kSysExFileFilter, "syx");
  // Cancelled: the folder stays what it was.
  form->windowOps().chooseOpenFile(kSysExFileFilter, "");

  EXPECT_EQ(dialogs->folders,
            (std::vector<QString>{QString::fromLocal8Bit(home), in("dumps"), in("other")}));
  // Kept for the next run.
  EXPECT_EQ(PreferencesFile(settings).lastFolder(), in("other").toStdString());
}

TEST(FileFilterTest, ConvertsDescriptionPatternPairs) {
  // The pattern half replaces the brackets in the description. Semicolons become blanks, the
  // trailing one adds no empty pattern, and "*.*" turns into "*", which also fits names without a
  // dot.
  EXPECT_EQ(QtNameFilters("Text (*.txt;*.log)|*.txt;*.log;|Any|*.*"),
            (QStringList{QStringLiteral("Text (*.txt *.log)"), QStringLiteral("Any (*)")}));
  EXPECT_EQ(QtNameFilters(""), QStringList{});
  // A description with no pattern after it makes no filter.
  EXPECT_EQ(QtNameFilters("Only a description"), QStringList{});
}

TEST_F(WindowOpsTest, ProcessingPendingWorkRunsTheWorkersReports) {
  bool ran = false;
  // The flag is a plain bool because the function handed over is meant to run on the window's
  // thread, the one that also reads it in the loop below.
  std::thread worker([&] { form->executor().runOnUi([&] { ran = true; }); });

  // Only processPendingWork serves the event loop here, as in a command
  // that waits for a report.
  for (int turn = 0; turn < 2000 && !ran; ++turn) {
    ops().processPendingWork();
    // 2000 turns of 2 ms bound the wait to a little over four seconds if the report does not come.
    QTest::qSleep(2);
  }
  // This check lets the test continue when it fails, so join() is still reached; destroying a
  // thread that was not joined would end the whole program.
  EXPECT_TRUE(ran);
  worker.join();
}

}  // namespace

}  // namespace telvano
