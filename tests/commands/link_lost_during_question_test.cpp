// A command that asks first (an unsaved dump, doubtful data) runs the
// question's event loop, and the link may be lost while the question is open.
// Whatever the answer, the command then acts on the state as it is, not as it
// was when it asked: the port stays closed, nothing is armed or sent, and the
// controls are those of a closed port.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "commands/port_opening.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"
#include "transfer/port_open_check.h"
#include "transfer/test_transmission.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kDump{0xF0, 0x43, 0x00, 0x09, 0x20, 0x01, 0x02, 0xF7};
// No F7: "Write to memory" asks before it sends it.
const Bytes kDoubtful{0xF0, 0x43, 0x00, 0x09, 0x20, 0x01};

struct LostCase {
  const char* name;
  // What is in the buffer: a captured dump not yet saved, or a loaded file.
  bool unsavedDump;
  Bytes data;
  // A window handler, given the window it acts on.
  std::function<void(TransferContext&, WindowOps&)> command;
  const char* notDone;  // the end of the line that says what did not happen
};

class LinkLostDuringQuestion : public ::testing::TestWithParam<LostCase>, public TransferFixture {
 protected:
  void SetUp() override {
    openPort();
    options.portName = "ttyUSB0";
    const LostCase& c = GetParam();
    std::copy(c.data.begin(), c.data.end(), state.DataBuffer.begin());
    state.DataLength = static_cast<int32_t>(c.data.size());
    state.Progress = state.DataLength;
    state.TransferDone = true;
    state.DumpUnsaved = c.unsavedDump;
    state.SendMode = !c.unsavedDump;  // as a file load leaves it
    window.yesNoAnswers.push_back(true);
    window.onAsk = [this] { OnLinkClosed(ctx, false); };
  }
};

TEST_P(LinkLostDuringQuestion, TheCommandEndsWithTheClosedStateAndSaysSo) {
  const LostCase& c = GetParam();
  GetParam().command(ctx, window);

  EXPECT_FALSE(state.PortOpen);
  EXPECT_TRUE(link.openCalls.empty()) << "the port was not opened";
  EXPECT_TRUE(link.blocks.empty()) << "nothing was sent";
  EXPECT_FALSE(state.DumpArmed);
  EXPECT_FALSE(state.SendMode);
  EXPECT_FALSE(state.Write.running);
  EXPECT_EQ(window.texts[Control::Button_Open], "Open");
  EXPECT_TRUE(window.isEnabled(Control::Button_Open));
  EXPECT_EQ(window.commandControlsEnabled(), std::vector<bool>(7, true));
  EXPECT_EQ(window.log.back(), std::string(kPortLostMeanwhile) + c.notDone + " ");
  // The buffer is as the loss left it: a dump that may be the only copy stays.
  EXPECT_EQ(state.DataLength, static_cast<int32_t>(c.data.size()));
  EXPECT_EQ(state.DumpUnsaved, c.unsavedDump);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LinkLostDuringQuestion,
    ::testing::Values(LostCase{"Close", true, kDump, [](TransferContext& c, WindowOps&) { Button_OpenClick(c); },
                               "the dump is kept."},
                      LostCase{"MemoryDump", true, kDump, [](TransferContext& c, WindowOps&) { Button2Click(c); },
                               "no dump armed."},
                      LostCase{"WriteToMemory", false, kDoubtful, &Bt_StoreClick,
                               "nothing written."}),
    [](const auto& info) { return std::string(info.param.name); });

// The test serves the window before it sends: a loss there ends it too.
TEST(LinkLostBeforeTheTest, NothingIsSentOrLoggedAsSent) {
  TransferFixture f;
  f.openPort();
  f.options.portName = "ttyUSB0";
  f.window.texts[Control::Edit_Data] = "hello";
  f.window.onProcessPendingWork = [&f] {
    if (f.state.PortOpen) OnLinkClosed(f.ctx, false);
  };

  Button_SendClick(f.ctx, f.window);

  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_FALSE(f.state.TestBusy);
  EXPECT_EQ(std::count(f.window.log.begin(), f.window.log.end(), std::string(" < hello")), 0);
  EXPECT_EQ(f.window.log.back(), std::string(kPortLostMeanwhile) + "nothing sent. ");
}

}  // namespace

}  // namespace telvano
