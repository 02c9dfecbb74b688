// The about window: its credits view, its help view and the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QEnterEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "files/preferences_file.h"
#include "files/settings_file.h"
#include "qt_test_app.h"
#include "ui/about_box.h"
#include "ui/about_link.h"
#include "ui/help_text.h"
#include "serial/converter_table.h"
#include "ui/auto_size_label.h"
#include "ui/bevel_frame.h"
#include "telvano_version.h"

namespace telvano {

namespace {

// The help text as the user must see it, line by line.
const QStringList kExpectedHelp = {
    "This program is designed to read and write SysEx MIDI bulk memory dump data of MIDI "
    "synthesizers. After each dump, and each file it opens, it counts the bytes and blocks, "
    "names the manufacturers, reports blocks cut short and checks the checksums of Roland and "
    "Yamaha dumps; other formats and the device identifier are not checked. Before writing, it "
    "asks first when the data does not look like SysEx or a checksum is wrong. If the "
    "synthesizer sends data as a sequence of SysEx blocks, please select the 'multi blocks' "
    "option first.",
    "The program saves these blocks to a single file.",
    " ",
    "For communication with a synthesizer a hardware converter is required.",
    "This program supports three types of converters:",
    "1. MIDI / RS232 converter with handshake on RTS line (RTS switches baud rate: 38400 Bd - read "
    "from synthesizer, 19200 Bd - write to synthesizer) ",
    "2. MIDI / RS232 converter with handshake on CTS line (CTS pauses the PC transmission when the "
    "converter buffer is full) - 38400 Bd ",
    "3. MIDI to USB Virtual COM converter, working at native MIDI speed of 31250 Bd. ",
    " ",
    "The port and the options are stored in the file ~/.config/telvano/TELVANO.ini (or "
    "$XDG_CONFIG_HOME/telvano/TELVANO.ini when XDG_CONFIG_HOME is set), written on Exit; a "
    "TELVANO.ini in the folder the program starts in is used instead when there is one.",
    "The folder the file dialogs used last, the pause after each block and the text last sent "
    "with Send test are kept in preferences.ini, beside it.",
};

// Walks the text document block by block. A block is one paragraph, so a help line that wraps over
// several rows on the screen still comes out as one entry, and the result can be compared with
// kExpectedHelp directly. An empty document still has one block and gives one empty string.
QStringList Lines(const QPlainTextEdit* memo) {
  QStringList out;
  for (QTextBlock b = memo->document()->firstBlock(); b.isValid(); b = b.next()) out << b.text();
  return out;
}

// A base class rather than a member: bases are constructed before the members of the fixture, so
// the application exists by the time the TAboutBox member is built. A QWidget made without a
// QApplication aborts the program.
struct AppFirst {
  AppFirst() { TestApp(); }
};

class AboutBoxTest : public ::testing::Test, private AppFirst {
 protected:
  // The function given to the box records each address it is asked to open, so a click on the link
  // ends up in the vector and no browser is started.
  AboutBoxTest() : about(nullptr, [this](const QUrl& url) { opened.push_back(url); }) {}

  // isHidden() asks for the memo's own hidden flag, which is meaningful even before the window is
  // shown; isVisible() would be false for every child of a hidden window. The two views are not
  // each other's negation: a hidden memo with a disabled button matches neither, so a half-done
  // switch fails both.
  bool creditsView() const { return about.Memo1->isHidden() && about.Button1->isEnabled(); }
  bool helpView() const { return !about.Memo1->isHidden() && !about.Button1->isEnabled(); }

  // Declared before the box, and so destroyed after it: the callback writes here and must find it
  // alive as long as the box is.
  std::vector<QUrl> opened;
  TAboutBox about;
};

TEST_F(AboutBoxTest, StartsHiddenInTheCreditsViewWithItsTexts) {
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(creditsView());
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About this program"));
  EXPECT_EQ(about.size(), QSize(441, 266));
  EXPECT_EQ(about.Label1->text(), QStringLiteral("Program dedicated to MIDI / RS-232 converter"));
  EXPECT_TRUE(about.Label2->text().startsWith(QStringLiteral("by ")));
  EXPECT_EQ(about.Label3->text(), QStringLiteral("home page link"));
  EXPECT_TRUE(about.Label3->font().underline());
  EXPECT_EQ(about.Label4->text(),
            QStringLiteral("Program can receive or send data block/blocks  (max length 1.44 MB)"));
  EXPECT_EQ(about.Label5->text(),
            QStringLiteral("The blocks must have proper MIDI SysEx structure ( F0, data, F7 )"));
  EXPECT_TRUE(about.Label6->text().startsWith(QStringLiteral("Author:  ")));
  EXPECT_EQ(about.Button1->text(), QStringLiteral("Help"));
  EXPECT_EQ(about.BitBtn1->text(), QStringLiteral("OK"));
  EXPECT_TRUE(about.BitBtn1->isDefault());
  EXPECT_FALSE(about.Image1->pixmap().isNull());
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(32, 32));
}

TEST_F(AboutBoxTest, ShowsTheVersionBetweenTheBevelsWithoutCoveringAnything) {
  EXPECT_EQ(about.VersionLabel->text(),
            QStringLiteral("version ") + QString::fromLatin1(kTelvanoVersion));
  const QRect place = about.VersionLabel->geometry();
  // QRect::bottom() is the last row inside the rectangle, top + height - 1. A bevel with top 10
  // and height 5 ends at 14, so a label starting at 15 passes: touching is allowed, sharing a row
  // is not.
  EXPECT_GT(place.top(), about.Bevel1->geometry().bottom());
  EXPECT_LT(place.bottom(), about.Bevel2->geometry().top());
  // The casts give the braced list a single element type; pointers to different widget classes
  // would not deduce one.
  for (QWidget* other : {static_cast<QWidget*>(about.Label3), static_cast<QWidget*>(about.Button1),
                         static_cast<QWidget*>(about.BitBtn1)}) {
    EXPECT_FALSE(place.intersects(other->geometry())) << other->objectName().toStdString();
  }
  // The help view covers it like the credits.
  about.show();
  QTest::mouseClick(about.Button1, Qt::LeftButton);
  EXPECT_TRUE(about.Memo1->geometry().contains(place));
}

TEST_F(AboutBoxTest, HelpShowsItsLinesOverTheCredits) {
  about.show();
  QTest::mouseClick(about.Button1, Qt::LeftButton);

  EXPECT_TRUE(helpView());
  EXPECT_EQ(Lines(about.Memo1), kExpectedHelp);
  // The text covers the credits and the link; the buttons stay below it.
  EXPECT_TRUE(about.Memo1->geometry().contains(about.Label3->geometry()));
  EXPECT_FALSE(about.Memo1->geometry().intersects(about.BitBtn1->geometry()));
  // Geometry alone does not tell which widget lies on top. childAt() returns the innermost visible
  // child at the point, which over the memo is its viewport, so the test only demands that it is
  // no longer the label.
  EXPECT_NE(about.childAt(about.Label3->geometry().center()), about.Label3);
}

// The help names the files the tool really uses, and where the settings file
// is looked for: the config folder that the settings code itself computes.
TEST(AboutHelpTest, NamesTheFilesAndFolderOfTheSettings) {
  // The lines are joined with a newline, so a file name has to stand whole within one line to be
  // found.
  QString help;
  for (const char* line : kHelpLines) help += QString::fromLatin1(line) + QLatin1Char('\n');
  EXPECT_TRUE(help.contains(QLatin1String(SettingsFile::kFileName)));
  EXPECT_TRUE(help.contains(QLatin1String(PreferencesFile::kFileName)));
  const std::string fromHome = UserConfigDirectory(nullptr, "/home/u");
  // rfind with position 0 is a starts-with test. It has to stop the test on failure, because the
  // substr below cuts off exactly those 8 characters: "/home/u/.config/telvano" becomes
  // "~/.config/telvano/".
  ASSERT_EQ(fromHome.rfind("/home/u/", 0), 0u);
  EXPECT_TRUE(help.contains(QString::fromStdString("~/" + fromHome.substr(8) + "/")));
  const std::string fromXdg = UserConfigDirectory("/xdg", "/home/u");
  ASSERT_EQ(fromXdg.rfind("/xdg/", 0), 0u);
  EXPECT_TRUE(help.contains(QString::fromStdString("$XDG_CONFIG_HOME/" + fromXdg.substr(5) + "/")));
}

TEST_F(AboutBoxTest, ClickOnTheTextGoesBackAndHelpAgainShowsTheLinesOnce) {
  about.show();
  about.Button1Click();
  // A scroll area gets its mouse events through its viewport, so the click is sent there and not
  // to the memo itself.
  QTest::mouseClick(about.Memo1->viewport(), Qt::LeftButton);
  EXPECT_TRUE(creditsView());

  about.Button1Click();
  EXPECT_TRUE(helpView());
  // Comparing the whole list catches lines appended a second time as well as lines lost.
  EXPECT_EQ(Lines(about.Memo1), kExpectedHelp);
}

TEST_F(AboutBoxTest, EveryWayOfClosingLeavesTheCreditsViewForNextTime) {
  const std::vector<std::function<void()>> ways = {
      [this] { about.close(); },                                      // title bar
      [this] { QTest::keyClick(&about, Qt::Key_Escape); },            // system's close key
      [this] { QTest::mouseClick(about.BitBtn1, Qt::LeftButton); },   // OK
  };
  // The same box goes through all the ways in turn, so each round also starts from what the
  // previous closing left.
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    about.show();
    about.Button1Click();
    // Without this the credits check below would pass even if the help had never opened.
    ASSERT_TRUE(helpView());
    ways[i]();
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(creditsView());
  }
}

TEST_F(AboutBoxTest, ShownModallyItReturnsWhenClosed) {
  // exec() blocks until the dialog closes, so the click is queued beforehand and runs inside the
  // dialog's own event loop.
  QTimer::singleShot(0, [this] {
    EXPECT_TRUE(about.isModal());
    QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, LinkChangesThePointerOfTheWindowAndOpensTheAddress) {
  about.show();
  // The enter and leave events are sent by hand, so the result does not depend on where the real
  // pointer is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(about.Label3, &enter);
  EXPECT_EQ(about.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(about.Label3->testAttribute(Qt::WA_SetCursor));  // the label has none of its own

  QTest::mouseClick(about.Label3, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(kConverterPageUrl)));
  // The wait pointer is still set after the click has been handled; the leave event below brings
  // the arrow back.
  EXPECT_EQ(about.cursor().shape(), Qt::WaitCursor);

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(about.Label3, &leave);
  EXPECT_EQ(about.cursor().shape(), Qt::ArrowCursor);
}

// The help describes the converter types in prose: one numbered line for each
// row of the converter table, each naming its row's opening speed, and the
// count said before them. A new row fails here until the help names it.
TEST(AboutHelp, DescribesEachConverterOfTheTable) {
  const char* const kCounts[] = {"", "one", "two", "three", "four", "five", "six"};
  // The number of rows is used as an index into the words, so it must stay below their count:
  // three rows pick "three" and look for "supports three types of converters".
  ASSERT_LT(kConverterTable.size(), std::size(kCounts));
  std::vector<std::string> numbered;
  bool countSaid = false;
  for (const char* line : kHelpLines) {
    const std::string text(line);
    if (text.find(std::string("supports ") + kCounts[kConverterTable.size()] +
                  " types of converters") != std::string::npos) {
      countSaid = true;
    }
    // One digit from 1 to 9, then a dot and a space: "1. MIDI" counts as numbered. The length is
    // tested first, so the characters looked at exist.
    if (text.size() > 3 && text[0] >= '1' && text[0] <= '9' && text.compare(1, 2, ". ") == 0) {
      numbered.push_back(text);
    }
  }
  EXPECT_TRUE(countSaid);
  ASSERT_EQ(numbered.size(), kConverterTable.size());
  for (const ConverterRow& row : kConverterTable) {
    const std::string speed = std::to_string(row.openingSpeed) + " Bd";
    // The speed may stand in any numbered line; the order of the lines is not compared with that
    // of the table.
    EXPECT_TRUE(std::any_of(numbered.begin(), numbered.end(),
                            [&](const std::string& l) { return l.find(speed) != std::string::npos; }))
        << row.key << ": " << speed;
  }
}

}  // namespace

}  // namespace telvano
