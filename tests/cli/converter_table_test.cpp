// The converter table, row by row, through every reader: the settings file
// (pinned bytes and the round trip), the command line's -c and its help, the
// window's controls, and the line steps down to set_line and the pauses. A
// row without a pinned case here fails, so a new converter type is checked
// as the three first ones are.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "commands/converter_controls.h"
#include "commands/option_controls.h"
#include "commands/settings_mapping.h"
#include "files/settings_file.h"
#include "serial/converter.h"
#include "serial/converter_table.h"
#include "support/fake_serial_link.h"
#include "support/fake_window.h"

namespace telvano {

namespace {

// A file's flags byte for one converter choice, with the RS-232 choice kept
// beside it (the same type for an RS-232 converter).
struct FileFlags {
  ConverterType kept;
  // Without the multi-block bit: the round trip adds 0x04 itself and tests both ways.
  uint8_t flags;
};

// The expected values are written out here and not taken from the table, so a changed row fails
// until its case is changed too.
struct RowCase {
  ConverterType type;
  const char* key;
  const char* controlText;
  const char* label;
  const char* openLabel;  // nullptr: Label1 stays at the opening
  std::vector<FileFlags> file;
  // What the line sees: open_port's speed, then each step.
  int32_t openingSpeed;
  // Each entry is a line in LineText's form or "sleep N" in milliseconds. An empty list means that
  // the step must neither change the line nor pause.
  std::vector<std::string> receiveLine, enterWrite, leaveWrite;
};

// The vector is built on the first call and never changed, so the pointers CaseOf hands out stay
// valid for the whole run.
const std::vector<RowCase>& Cases() {
  static const std::vector<RowCase> cases = {
      {ConverterType::CtsHandshake, "cts", "CTS", "CTS  handshake      38400 Bd", nullptr,
       {{ConverterType::CtsHandshake, 0x20}},
       38400, {"38400 - CTS-flow"}, {}, {"38400 - CTS-flow"}},
      {ConverterType::RtsHandshake, "rts", "RTS", "RTS  handshake   38400/19200 Bd", nullptr,
       {{ConverterType::RtsHandshake, 0x21}},
       38400, {"38400 - -"}, {"19200 RTS -", "sleep 300"}, {"sleep 200", "38400 - -", "sleep 300"}},
      {ConverterType::VirtualCom, "usb", "virtual  (USB)", "Virtual COM  -  MIDI  31250 Bd",
       "Virtual COM  -  MIDI 31250 Bd",
       {{ConverterType::CtsHandshake, 0x22}, {ConverterType::RtsHandshake, 0x23}},
       31250, {"31250 - -"}, {}, {}},
  };
  return cases;
}

// Returns nullptr for a type with no case, which is how the first test notices a new row.
const RowCase* CaseOf(ConverterType type) {
  for (const RowCase& c : Cases()) {
    if (c.type == type) return &c;
  }
  return nullptr;
}

// A change to 38400 with rts off and cts on reads "38400 - CTS-flow"; with both off it reads
// "38400 - -".
std::string LineText(const FakeSerialLink::LineChange& line) {
  return std::to_string(line.speed) + (line.rts ? " RTS" : " -") + (line.cts ? " CTS-flow" : " -");
}

// The line changes and pauses of one step, in order.
class StepRecorder {
 public:
  explicit StepRecorder(FakeSerialLink& link) : link_(link) {}
  // The function captures this, so the recorder must outlive it. Lines set before the pause are
  // collected first, which keeps the true order: "19200 RTS -" comes before "sleep 300".
  std::function<void(int)> sleeper() {
    return [this](int ms) {
      takeLines();
      entries_.push_back("sleep " + std::to_string(ms));
    };
  }
  // Collects the lines set since the last pause, then hands over the entries and leaves the list
  // empty, so the next step is compared on its own.
  std::vector<std::string> take() {
    takeLines();
    return std::exchange(entries_, {});
  }

 private:
  void takeLines() {
    for (; seen_ < link_.lines.size(); ++seen_) entries_.push_back(LineText(link_.lines[seen_]));
  }
  FakeSerialLink& link_;
  // How many of the link's lines have been turned into entries. It isn't reset by take(), because
  // the link's list goes on growing from step to step.
  std::size_t seen_ = 0;
  std::vector<std::string> entries_;
};

std::vector<std::string> Args(std::initializer_list<const char*> words) {
  std::vector<std::string> args{"telvano-cli"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

TEST(ConverterTable, EveryTypeHasOneRowAndEveryRowAPinnedCase) {
  std::set<std::string> keys;
  std::set<ConverterType> types;
  int boxes = 0;
  for (const ConverterRow& row : kConverterTable) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(keys.insert(row.key).second) << "keys are unique";
    EXPECT_TRUE(types.insert(row.type).second) << "one row per type";
    EXPECT_NE(CaseOf(row.type), nullptr) << "a new row needs its case here";
    // Compares addresses: the lookup must return the table's own row, not merely an equal one.
    EXPECT_EQ(&ConverterRowOf(row.type), &row);
    if (row.control == ConverterControl::CheckBox1) ++boxes;
  }
  // The loop above sees only types that have a row, so the types are named here to catch one whose
  // row is gone.
  for (ConverterType type :
       {ConverterType::VirtualCom, ConverterType::CtsHandshake, ConverterType::RtsHandshake}) {
    EXPECT_EQ(types.count(type), 1u);
  }
  EXPECT_EQ(boxes, 1) << "CheckBox1 stands for one converter";
  EXPECT_TRUE(IsRadioGroupConverter(kDefaultConverter));
  EXPECT_EQ(ConverterSettingsMask(), 0x03) << "the file keeps the converter in bits 0 and 1";
}

TEST(ConverterTable, EachRowsBytesInTheSettingsFileAndBack) {
  for (const ConverterRow& row : kConverterTable) {
    const RowCase* c = CaseOf(row.type);
    ASSERT_NE(c, nullptr) << row.key;
    for (const FileFlags& file : c->file) {
      SCOPED_TRACE(testing::Message() << row.key << " keeping " << ConverterRowOf(file.kept).key);
      for (bool multi : {false, true}) {
        TransferOptions options;
        // The order matters for the USB row: the RS-232 choice is made first and must survive the
        // change to VirtualCom. For an RS-232 row both calls choose the same type.
        ChooseConverter(options, file.kept);
        ChooseConverter(options, row.type);
        options.multiBlocks = multi;
        options.portName = "COM1";
        // The USB row keeping RTS has 0x23, and with multi-blocks 0x23 | 0x04 = 0x27. The port
        // name and a zero byte follow it in the file.
        const uint8_t flags = static_cast<uint8_t>(file.flags | (multi ? 0x04 : 0x00));
        const std::vector<uint8_t> bytes = EncodeSettings(SettingsFromOptions(options));
        EXPECT_EQ(bytes, (std::vector<uint8_t>{flags, 'C', 'O', 'M', '1', 0x00}));

        const std::optional<Settings> back = DecodeSettings(bytes);
        ASSERT_TRUE(back.has_value());
        TransferOptions read;
        // Starts the options that are read into from another converter, so that a match can't come
        // from a value ApplySettings left alone.
        ChooseConverter(read, row.type == kDefaultConverter ? ConverterType::RtsHandshake
                                                            : kDefaultConverter);
        ApplySettings(*back, read);
        EXPECT_EQ(read, options);
        EXPECT_EQ(read.converter, row.type);
        EXPECT_EQ(read.rs232Handshake, file.kept);
      }
    }
  }
}

TEST(ConverterTable, EachKeyIsWhatDashCTakesAndItsHelpNamesIt) {
  const CliParse help = ParseCliArguments(Args({"dump", "--help"}));
  for (const ConverterRow& row : kConverterTable) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.key, std::string(CaseOf(row.type)->key));
    const CliParse parse = ParseCliArguments(Args({"dump", "-o", "x.syx", "-c", row.key}));
    ASSERT_TRUE(parse.request) << parse.err;
    EXPECT_EQ(parse.request->converter, std::optional<ConverterType>(row.type));
    // The help must hold the key and the row's text together, as "key (helpText)".
    EXPECT_NE(help.out.find(std::string(row.key) + " (" + row.helpText + ")"), std::string::npos)
        << help.out;
  }
  // A key of no row is refused, as any other mistake.
  EXPECT_FALSE(ParseCliArguments(Args({"dump", "-o", "x.syx", "-c", "uart"})).request);
}

TEST(ConverterTable, EachRowsControlChoosesItAndLabel1NamesIt) {
  for (const ConverterRow& row : kConverterTable) {
    const RowCase& c = *CaseOf(row.type);
    SCOPED_TRACE(row.key);
    EXPECT_STREQ(row.controlText, c.controlText);
    FakeWindow window;
    TransferOptions options;
    // Start from another type, so the click must change it.
    ChooseConverter(options, row.type == kDefaultConverter ? ConverterType::RtsHandshake
                                                           : kDefaultConverter);
    // The handlers are called directly, so the control's state has to be set first, as a real
    // click would have done.
    if (row.control == ConverterControl::CheckBox1) {
      window.setChecked(Control::CheckBox1, true);
      CheckBox1Click(window, options);
    } else {
      window.setItemIndex(Control::RadioGroup1, RadioItemOf(row.type));
      RadioGroup1Click(window, options);
    }
    EXPECT_EQ(options.converter, row.type);
    EXPECT_EQ(window.texts[Control::Label1], c.label);

    // The marker shows whether the opening writes the label at all: with no openLabel it must
    // still be there. The USB row's two labels differ by one space before 31250.
    window.setText(Control::Label1, "before");
    ShowOpenConverter(window, row.type);
    EXPECT_EQ(window.texts[Control::Label1], c.openLabel != nullptr ? c.openLabel : "before");
  }
}

TEST(ConverterTable, EachRowsLineStepsAndPauses) {
  for (const ConverterRow& row : kConverterTable) {
    const RowCase& c = *CaseOf(row.type);
    SCOPED_TRACE(row.key);
    // A new link for each row, so neither its recorded lines nor the refusal set at the end of the
    // loop reaches the next row.
    FakeSerialLink link;
    StepRecorder steps(link);
    EXPECT_EQ(OpeningSpeed(row.type), c.openingSpeed);
    EXPECT_TRUE(ApplyReceiveLine(link, row.type));
    // Each take() empties the recorder, so a line change made in the wrong step shows up in that
    // step's comparison.
    EXPECT_EQ(steps.take(), c.receiveLine);
    EnterWriteLine(link, row.type, steps.sleeper());
    EXPECT_EQ(steps.take(), c.enterWrite);
    LeaveWriteLine(link, row.type, steps.sleeper());
    EXPECT_EQ(steps.take(), c.leaveWrite);
    // A port that refuses the line: the opening passes that on.
    link.setLineResult = false;
    EXPECT_FALSE(ApplyReceiveLine(link, row.type));
  }
}

}  // namespace

}  // namespace telvano
