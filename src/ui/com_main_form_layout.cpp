// The controls of the main window at their designed places and sizes (pixels
// at 96 dpi, left/top within their parent), with their texts and settings.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTimer>

#include <vector>

#include "transfer/reset_transfer.h"
#include "commands/converter_controls.h"
#include "ui/auto_size_label.h"
#include "ui/bevel_frame.h"
#include "ui/progress_bevel.h"
#include "ui/com_main_form.h"
#include "ui/log_pane.h"
#include "ui/pause_spin_box.h"
#include "ui/port_combo_box.h"
#include "ui/radio_group.h"
#include "ui/status_light.h"
#include "ui/ui_fonts.h"

namespace telvano {

namespace {

const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kSilver(192, 192, 192);

template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QPushButton* MakeButton(const char* name, const char* caption, QRect place, QWidget* parent) {
  auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
  button->setGeometry(place);
  // A focused button takes Enter itself, as the form's buttons do; Enter
  // anywhere else presses the default button (see keyPressEvent).
  button->setAutoDefault(true);
  return button;
}

AutoSizeLabel* MakeLabel(const char* name, const QString& text, QRect place, QWidget* parent) {
  auto* label = Named(new AutoSizeLabel(text, parent), name);
  label->setDesignGeometry(place.x(), place.y(), place.width(), place.height());
  return label;
}

void Colour(QWidget* widget, const QColor& text) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, text);
  widget->setPalette(p);
}

}  // namespace

void TForm1::buildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kMainWindowCaption));
  setFont(SansFont(11));
  setFixedSize(622, 451);
  // Single border, system menu and minimize button, no maximize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  move(356, 201);

  Memo = Named(new LogPane(this), "Memo");
  Memo->setGeometry(0, 0, 497, 257);

  Label4 = Named(MakeFixedLabel(QString(126, QLatin1Char(' ')), this), "Label4");
  Label4->setGeometry(16, 272, 601, 13);

  Bevel2 = Named(new ProgressBevel(this), "Bevel2");
  Bevel2->setGeometry(16, 289, 473, 8);

  ComboBox1 = Named(new PortComboBox(this), "ComboBox1");
  ComboBox1->setGeometry(16, 312, 89, 21);
  ComboBox1->setEditable(true);
  // Typed names are used as they are; they never join the list.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setCompleter(nullptr);
  for (int i = 0; i < 10; ++i) ComboBox1->addItem(QString());
  ComboBox1->setCurrentIndex(-1);

  Label2 = MakeLabel("Label2", QStringLiteral("Port"), {112, 316, 19, 13}, this);

  Edit_Data = Named(new QLineEdit(this), "Edit_Data");
  Edit_Data->setGeometry(192, 312, 201, 21);
  Edit_Data->setMaxLength(250);

  Button_Send = MakeButton("Button_Send", "Send test", {400, 312, 89, 25}, this);
  Button_Send->setDefault(true);

  // The free row under the test data field.
  Label5 = MakeLabel("Label5", QStringLiteral("pause after each block"), {192, 340, 113, 13}, this);
  SpinEdit_Pause = Named(new PauseSpinBox(this), "SpinEdit_Pause");
  SpinEdit_Pause->setGeometry(312, 337, 81, 21);
  // Beside it, the rest of the write's pace, in a small dialog.
  Bt_Pace = MakeButton("Bt_Pace", "write pace...", {400, 337, 89, 21}, this);
  Bt_Pace->setAutoDefault(false);

  CheckBox1 = Named(new QCheckBox(QString::fromLatin1(CheckBox1Converter().controlText), this),
                    "CheckBox1");
  CheckBox1->setGeometry(24, 336, 97, 17);

  Panel1 = Named(new BevelFrame({BevelFrame::Edge::Lowered, BevelFrame::Edge::Raised}, this),
                 "Panel1");
  Panel1->setGeometry(16, 360, 473, 73);

  // The RS-232 converters of the table, in its order.
  QStringList handshakes;
  for (const ConverterRow& row : kConverterTable) {
    if (row.control == ConverterControl::RadioGroup1Item) handshakes << QString::fromLatin1(row.controlText);
  }
  RadioGroup1 = Named(new RadioGroup(handshakes, Panel1), "RadioGroup1");
  RadioGroup1->setGeometry(16, 6, 73, 57);
  RadioGroup1->setItemIndex(RadioItemOf(kDefaultConverter));

  Label1 = MakeLabel("Label1", QString::fromLatin1(ConverterRowOf(kDefaultConverter).label),
                     {104, 29, 202, 16}, Panel1);
  Label1->setFont(BoldSansFont(13));
  Colour(Label1, kGreen);
  Label1->setDesignGeometry(104, 29, 202, 16);  // again, for the bold font's widths

  Label3 = MakeLabel("Label3", QStringLiteral("Port status"), {408, 14, 50, 13}, Panel1);

  ApdStatusLight2 = Named(new ApdStatusLight(Panel1), "ApdStatusLight2");
  ApdStatusLight2->setGeometry(424, 32, 13, 11);
  ApdStatusLight2->setLitColor(kLime);
  ApdStatusLight2->setNotLitColor(kSilver);
  ApdStatusLight2->setLit(false);

  Label9 = MakeLabel("Label9", QStringLiteral("Closed"), {413, 48, 32, 13}, Panel1);

  // The synthesizer on the other end of the converter, in the free row
  // under the converter's line, close below the write's settings.
  Label6 = MakeLabel("Label6", QStringLiteral("synthesizer"), {104, 52, 55, 13}, Panel1);
  ComboBox2 = Named(new QComboBox(Panel1), "ComboBox2");
  ComboBox2->setGeometry(168, 48, 89, 21);
  // The list is wider than the box: the keys with room to read them.
  ComboBox2->view()->setMinimumWidth(140);

  Button_Open = MakeButton("Button_Open", "Open port", {512, 24, 89, 25}, this);
  Button2 = MakeButton("Button2", "Memory dump", {512, 72, 89, 25}, this);
  Button1 = MakeButton("Button1", "SysEx file save", {512, 112, 91, 25}, this);

  CheckBox2 = Named(new QCheckBox(QStringLiteral("multi blocks"), this), "CheckBox2");
  CheckBox2->setGeometry(520, 156, 97, 17);

  Bt_Load = MakeButton("Bt_Load", "SysEx file open", {512, 192, 89, 25}, this);
  Bt_Store = MakeButton("Bt_Store", "Write to memory", {512, 232, 89, 25}, this);
  // Under the write, in the free space above the name plate.
  CheckBox3 = Named(new QCheckBox(QStringLiteral("verify after write"), this), "CheckBox3");
  CheckBox3->setGeometry(512, 262, 108, 17);

  Bevel1 = Named(new BevelFrame({BevelFrame::Edge::Lowered}, this), "Bevel1");
  Bevel1->setGeometry(512, 288, 89, 89);

  Label8 = MakeLabel("Label8", QStringLiteral("TELVANO"), {522, 304, 65, 21}, this);
  Label8->setFont(BoldSansFont(16));
  Colour(Label8, kGreen);
  Label8->setDesignGeometry(522, 304, 65, 21);

  Button3 = MakeButton("Button3", "About", {520, 336, 73, 25}, this);
  Button4 = MakeButton("Button4", "Exit", {512, 406, 89, 25}, this);

  Timer1 = Named(new QTimer(this), "Timer1");
  Timer1->setInterval(100);
  Timer1->stop();

  // The frames are drawn behind what they frame.
  Bevel1->lower();
  Bevel2->lower();
}

void TForm1::setTabOrder() {
  // The focus starts on "Open port", the first thing to do, and not on Exit,
  // which an Enter pressed right after the start would set off.
  // Panel1 holds RadioGroup1 alone among the controls that take the focus.
  std::vector<QWidget*> order = {Button4,   Button_Open, Button2,
                                 Button1,   Bt_Load,     Bt_Store,
                                 Button_Send, Edit_Data, SpinEdit_Pause, Bt_Pace, ComboBox2, Button3};
  for (int item = 0; RadioGroup1->item(item) != nullptr; ++item) order.push_back(RadioGroup1->item(item));
  order.insert(order.end(), {ComboBox1, CheckBox1, CheckBox2, CheckBox3, Memo});
  for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
  Button_Open->setFocus();
}

}  // namespace telvano
