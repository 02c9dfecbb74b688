// The choice controls of the main window and the options they stand for, on
// a window without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/option_controls.h"
#include "support/fake_window.h"
#include "commands/converter_controls.h"
#include "transfer/transfer_options.h"
#include "support/options_builder.h"

namespace telvano {

namespace {

using Handler = void (*)(WindowOps&, TransferOptions&);

TransferOptions Options(bool multi, bool virtualCom, bool rts) {
  TransferOptions o;
  o.multiBlocks = multi;
  SetWindowConverter(o, virtualCom, rts);
  o.portName = "ttyUSB0";
  return o;
}

// A control's new state in, after its handler: the options and what the
// window shows. Each case starts from options that differ from the result
// in the option the control stands for, and the others must stay.
struct ClickCase {
  const char* what;
  Handler handler;
  bool box1, box2;  // the boxes as the user left them
  int item;         // RadioGroup1's index as the user left it
  TransferOptions before, after;
  const char* label;  // nullptr: Label1 untouched
  int radioEnabled;   // -1: untouched, else 0/1
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class ChoiceClick : public testing::TestWithParam<ClickCase> {};

TEST_P(ChoiceClick, CopiesTheControlIntoTheOptionsAndTheWindowFollows) {
  const ClickCase& c = GetParam();
  FakeWindow window;
  window.texts[Control::Label1] = "unchanged";
  window.checked[Control::CheckBox1] = c.box1;
  window.checked[Control::CheckBox2] = c.box2;
  window.indexes[Control::RadioGroup1] = c.item;
  TransferOptions options = c.before;

  c.handler(window, options);

  EXPECT_EQ(options, c.after);
  EXPECT_EQ(window.texts[Control::Label1], c.label ? c.label : "unchanged");
  std::vector<std::string> switched = window.effectsMatching({"enable", "disable"});
  if (c.radioEnabled < 0) {
    EXPECT_TRUE(switched.empty());
  } else {
    EXPECT_EQ(switched, std::vector<std::string>{c.radioEnabled ? "enable RadioGroup1"
                                                                : "disable RadioGroup1"});
  }
  // A handler only shows: it sets no control's state.
  EXPECT_TRUE(window.effectsMatching({"check", "index"}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceClick,
    testing::Values(
        ClickCase{"radio_cts", &RadioGroup1Click, false, false, 0, Options(false, false, true),
                  Options(false, false, false), kLabelCtsHandshake, -1},
        ClickCase{"radio_rts", &RadioGroup1Click, false, false, 1, Options(false, false, false),
                  Options(false, false, true), kLabelRtsHandshake, -1},
        // Any index but 0 is RTS, "nothing chosen" included, as the line
        // has always been driven for it.
        ClickCase{"radio_none_counts_as_rts", &RadioGroup1Click, false, false, -1,
                  Options(false, false, false), Options(false, false, true), kLabelRtsHandshake,
                  -1},
        ClickCase{"radio_other_index_is_rts", &RadioGroup1Click, false, false, 2,
                  Options(false, false, false), Options(false, false, true), kLabelRtsHandshake,
                  -1},
        // The radio group's handler does not look at the virtual choice.
        ClickCase{"radio_ignores_virtual", &RadioGroup1Click, true, true, 0,
                  Options(true, true, true), Options(true, true, false), kLabelCtsHandshake, -1},
        ClickCase{"box1_ticked", &CheckBox1Click, true, false, 1, Options(false, false, true),
                  Options(false, true, true), kLabelVirtualComChosen, 0},
        // Cleared, Label1 names the handshake the options kept meanwhile.
        ClickCase{"box1_cleared_cts", &CheckBox1Click, false, true, 0, Options(true, true, false),
                  Options(true, false, false), kLabelCtsHandshake, 1},
        ClickCase{"box1_cleared_rts", &CheckBox1Click, false, false, 1, Options(false, true, true),
                  Options(false, false, true), kLabelRtsHandshake, 1},
        ClickCase{"box2_ticked", &CheckBox2Click, true, true, 1, Options(false, true, true),
                  Options(true, true, true), nullptr, -1},
        ClickCase{"box2_cleared", &CheckBox2Click, false, false, 0, Options(true, false, false),
                  Options(false, false, false), nullptr, -1}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.what); });

// What the window shows of the options reads back as the same options: the
// two directions agree for every combination.
TEST(ShowOptions, ControlsReadBackAsTheOptionsShown) {
  for (int bits = 0; bits < 8; ++bits) {
    const TransferOptions shown = Options(bits & 1, bits & 2, bits & 4);
    SCOPED_TRACE(bits);
    FakeWindow window;
    ShowOptions(window, shown);
    EXPECT_EQ(window.effects,
              (std::vector<std::string>{
                  std::string("index RadioGroup1=") + (RtsKept(shown) ? "1" : "0"),
                  std::string("check CheckBox1=") + (UsbChosen(shown) ? "1" : "0"),
                  std::string("check CheckBox2=") + (shown.multiBlocks ? "1" : "0")}));

    TransferOptions read = Options(!shown.multiBlocks, !UsbChosen(shown), !RtsKept(shown));
    RadioGroup1Click(window, read);
    CheckBox1Click(window, read);
    CheckBox2Click(window, read);
    EXPECT_EQ(read, shown);
  }
}

}  // namespace

}  // namespace telvano
