// Each choice control of the real main window sets the options the logic
// reads, at once; the window holds no choice of its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "support/options_builder.h"
#include "form_harness.h"
#include "commands/converter_controls.h"
#include "ui/auto_size_label.h"
#include "ui/radio_group.h"

namespace telvano {

namespace {

class OptionClicksTest : public ::testing::Test, public FormHarness<> {
 public:
  OptionClicksTest() {
    makeForm();
    form->show();
  }
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

struct Step {
  const char* what;
  std::function<void(OptionClicksTest&)> act;
  TransferOptions after;
  const char* label;  // what Label1 shows afterwards
};

TEST_F(OptionClicksTest, EachControlSetsItsOptionAtOnce) {
  // The window's options are the ones it was given, not a copy.
  ASSERT_EQ(&form->context().options, &options);
  const Step steps[] = {
      {"RTS clicked", [](auto& t) { t.click(t.form->RadioGroup1->item(1)); },
       MakeOptions(false, false, true, ""), kLabelRtsHandshake},
      {"virtual ticked", [](auto& t) { t.click(t.form->CheckBox1); },
       MakeOptions(false, true, true, ""), kLabelVirtualComChosen},
      {"multi blocks ticked", [](auto& t) { t.click(t.form->CheckBox2); },
       MakeOptions(true, true, true, ""), kLabelVirtualComChosen},
      {"virtual cleared", [](auto& t) { t.click(t.form->CheckBox1); },
       MakeOptions(true, false, true, ""), kLabelRtsHandshake},
      {"CTS clicked", [](auto& t) { t.click(t.form->RadioGroup1->item(0)); },
       MakeOptions(true, false, false, ""), kLabelCtsHandshake},
      // The keyboard's space toggles the focused box as a click does.
      {"multi blocks cleared by key",
       [](auto& t) {
         t.form->CheckBox2->setFocus();
         QTest::keyClick(t.form->CheckBox2, Qt::Key_Space);
       },
       MakeOptions(false, false, false, ""), kLabelCtsHandshake},
      {"port typed", [](auto& t) { t.typePortName(QStringLiteral("/dev/pts/4")); },
       MakeOptions(false, false, false, "/dev/pts/4"), kLabelCtsHandshake},
      {"port picked by arrow key",
       [](auto& t) {
         t.form->ComboBox1->setCurrentIndex(0);
         QTest::keyClick(t.form->ComboBox1, Qt::Key_Down);
       },
       MakeOptions(false, false, false, "ttyUSB1"), kLabelCtsHandshake},
      // A change made by the program runs the handler too.
      {"multi blocks set by the program",
       [](auto& t) { t.form->windowOps().setChecked(Control::CheckBox2, true); },
       MakeOptions(true, false, false, "ttyUSB1"), kLabelCtsHandshake},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*this);
    EXPECT_EQ(form->context().options, step.after);
    EXPECT_EQ(form->Label1->text().toStdString(), step.label);
    // The options and the controls agree.
    EXPECT_EQ(form->CheckBox1->isChecked(), UsbChosen(step.after));
    EXPECT_EQ(form->CheckBox2->isChecked(), step.after.multiBlocks);
    EXPECT_EQ(form->RadioGroup1->itemIndex(), RtsKept(step.after) ? 1 : 0);
    EXPECT_EQ(form->ComboBox1->currentText().toStdString(), step.after.portName);
  }
}

}  // namespace

}  // namespace telvano
