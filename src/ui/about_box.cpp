/*
 * Builds the about window in code at fixed positions and switches it between the credits and the
 * help text. Both views exist from the start: the help is a text field laid over the credits,
 * shown by Button1Click and hidden by Memo1Click or FormClose, with the Help button enabled only
 * while it is hidden. The link and the help text have no click signal of their own in use, so
 * eventFilter watches their mouse events and calls the handlers. Closing goes through done, which
 * puts the credits back for the next display.
 */
#include "ui/about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QPainter>
#include <QPolygonF>

#include "ui/about_link.h"
#include "ui/app_icon.h"
#include "ui/auto_size_label.h"
#include "ui/bevel_frame.h"
#include "ui/guarded_call.h"
#include "ui/help_text.h"
#include "ui/ui_fonts.h"
#include "telvano_version.h"

namespace telvano {

namespace {

// Shared by the tick on the OK button and the link's text.
const QColor kGreen(0, 128, 0);

// The place is a minimum: setDesignGeometry widens the label when the text needs more than the
// given width. The parent owns the label.
AutoSizeLabel* MakeLabel(const char* name, const QString& text, QRect place, QWidget* parent) {
  auto* label = new AutoSizeLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setDesignGeometry(place.x(), place.y(), place.width(), place.height());
  return label;
}

// The picture of the form's OK button: a green tick.
QIcon OkTick() {
  QPixmap tick(16, 16);
  tick.fill(Qt::transparent);
  QPainter painter(&tick);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
  return QIcon(tick);
}

// Room for the title bar, which the window's size does not count.
constexpr int kTitleBarAllowance = 30;

// Where the window was designed to stand, moved inside the screen when the
// screen is smaller than the one it was designed on (its designed place ends
// below a 768-pixel screen).
QPoint OnScreen(QPoint designed, QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen there is nothing to fit into, so the designed place stands.
  if (screen == nullptr) return designed;
  const QRect free = screen->availableGeometry();
  const int x = std::max(free.left(), std::min(designed.x(), free.right() - size.width()));
  const int lowest = free.bottom() - size.height() - kTitleBarAllowance;
  // On a screen whose free area is 768 pixels high from 0, bottom() is 767, so a window 266 high
  // may start at 767 - 266 - 30 = 471 at the lowest, and the designed 559 becomes 471. The outer
  // max wins when the window is taller than the free area, which keeps its top edge in view.
  const int y = std::max(free.top(), std::min(designed.y(), lowest));
  return {x, y};
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent, LinkOpener openLink)
    : QDialog(parent), openLink_(std::move(openLink)) {
  // The member is tested, not the parameter, which has been moved from. An empty opener falls back
  // to the desktop's browser.
  if (!openLink_) openLink_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  buildControls();
}

void TAboutBox::buildControls() {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QString::fromLatin1(kAboutCaption));
  setFont(SansFont(11));
  setFixedSize(441, 266);
  setModal(true);
  // A dialog frame whose title bar holds only the close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Needs the fixed size set above, since OnScreen works with the window's size.
  move(OnScreen({512, 559}, size()));

  Bevel1 = new BevelFrame({BevelFrame::Edge::Lowered}, this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(40, 16, 361, 57);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(56, 28, 41, 41);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(AppIconPixmap());

  Label1 = MakeLabel("Label1", QStringLiteral("Program dedicated to MIDI / RS-232 converter"),
                     {120, 32, 222, 13}, this);
  Label2 = MakeLabel("Label2", QString::fromLatin1(kDesignerCredit), {160, 48, 116, 13}, this);

  Label3 = MakeLabel("Label3", QStringLiteral("home page link"), {184, 80, 72, 13}, this);
  QFont linkFont = SansFont(11);
  linkFont.setUnderline(true);
  Label3->setFont(linkFont);
  // Measured again, because MakeLabel fitted the label before it had the underlined font.
  Label3->setDesignGeometry(184, 80, 72, 13);
  QPalette linkColours = Label3->palette();
  linkColours.setColor(QPalette::WindowText, kGreen);
  Label3->setPalette(linkColours);
  // A QLabel has no clicked signal, so the link gets its clicks and the pointer's coming and going
  // through eventFilter.
  Label3->installEventFilter(this);

  VersionLabel = MakeLabel("VersionLabel",
                           QStringLiteral("version ") + QString::fromLatin1(kTelvanoVersion),
                           {184, 104, 72, 13}, this);

  Bevel2 = new BevelFrame({BevelFrame::Edge::Lowered}, this);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setGeometry(40, 128, 361, 73);

  Label4 = MakeLabel("Label4",
                     QStringLiteral("Program can receive or send data block/blocks  (max length 1.44 MB)"),
                     {56, 136, 331, 13}, this);
  Label5 = MakeLabel("Label5",
                     QStringLiteral("The blocks must have proper MIDI SysEx structure ( F0, data, F7 )"),
                     {64, 152, 312, 13}, this);
  Label6 = MakeLabel("Label6", QString::fromLatin1(kAuthorCredit), {160, 176, 118, 13}, this);

  Button1 = new QPushButton(QStringLiteral("Help"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(40, 222, 75, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });

  BitBtn1 = new QPushButton(OkTick(), QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(327, 222, 75, 25);
  // Enter presses OK.
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  // As wide as the window but only 201 high, so the buttons at 222 stay visible and usable while
  // the help shows.
  Memo1->setGeometry(0, 0, 441, 201);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette tipColours = Memo1->palette();
  // Each colour group is set on its own, so the help keeps the tool tip colours when the window is
  // inactive too.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    tipColours.setColor(group, QPalette::Base, tipColours.color(group, QPalette::ToolTipBase));
    tipColours.setColor(group, QPalette::Text, tipColours.color(group, QPalette::ToolTipText));
  }
  Memo1->setPalette(tipColours);
  // In a scroll area the mouse events go to the viewport, so a filter on Memo1 itself would miss
  // the clicks.
  Memo1->viewport()->installEventFilter(this);
  Memo1->hide();
  Memo1->raise();  // it covers the credits while it shows

  QWidget::setTabOrder(BitBtn1, Button1);
  QWidget::setTabOrder(Button1, Memo1);
  BitBtn1->setFocus();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // Label3 has to be tested first: its filter is installed before Memo1 is created, and an event
  // of the label in between must not reach the test that uses Memo1.
  if (watched == Label3) {
    switch (event->type()) {
      case QEvent::Enter: RunGuarded([this] { Label3MouseEnter(); }); break;
      case QEvent::Leave: RunGuarded([this] { Label3MouseLeave(); }); break;
      case QEvent::MouseButtonRelease: RunGuarded([this] { Label3Click(); }); break;
      default: break;
    }
  } else if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    RunGuarded([this] { Memo1Click(); });
  }
  // The event goes on to the base class whichever handler has run, so these handlers watch the
  // events and do not use them up.
  return QDialog::eventFilter(watched, event);
}

// The link changes the pointer of the whole window; the label has none of
// its own, so over it the window's pointer shows.
void TAboutBox::Label3MouseEnter() { setCursor(Qt::PointingHandCursor); }

void TAboutBox::Label3MouseLeave() { setCursor(Qt::ArrowCursor); }

void TAboutBox::Label3Click() {
  // The hourglass stays until the pointer leaves the link.
  setCursor(Qt::WaitCursor);
  openLink_(QUrl(QString::fromLatin1(kConverterPageUrl)));
}

void TAboutBox::Button1Click() {
  // Emptied first, or a second press of Help would append the text to the copy already there.
  Memo1->clear();
  Memo1->show();
  for (const char* line : kHelpLines) Memo1->appendPlainText(QString::fromLatin1(line));
  // Appending may scroll the view along with the text, so it is put back to the first line.
  Memo1->verticalScrollBar()->setValue(0);
  // Lets the help be painted before the handler goes on.
  QCoreApplication::processEvents();
  Button1->setEnabled(false);
}

// A click on the help text brings the credits back and makes Help available again.
void TAboutBox::Memo1Click() {
  Memo1->hide();
  Button1->setEnabled(true);
}

// Does no harm when the credits already show, so done can call it without asking which view is
// open.
void TAboutBox::FormClose() {
  Memo1->hide();
  Button1->setEnabled(true);
}

void TAboutBox::done(int result) {
  // Runs before the base class hides the dialog and emits finished, so a receiver of that signal
  // finds the credits view restored.
  RunGuarded([this] { FormClose(); });
  QDialog::done(result);
}

}  // namespace telvano
