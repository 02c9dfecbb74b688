#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/buffer_loading.h"
#include "support/transfer_fixture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/test_transmission.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TestFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};
  TestFixture() {
    openPort();
    // Each pause lets "the worker" finish the block in flight, as the line
    // does in far less than 10 ms.
    window.onPause = [this](int ms) {
      link.nowMs += ms;
      if (link.writePending) {
        link.completeSend();
        dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
      }
    };
  }
};

TEST(TestTransmission, ChordBlocksLogLinesAndTiming) {
  TestFixture f;
  Button_SendClick(f.ctx);
  ASSERT_EQ(f.link.blocks.size(), 4u);
  EXPECT_EQ(f.link.blocks[0].bytes, Bytes{0xFC});
  EXPECT_EQ(f.link.blocks[1].bytes, (Bytes{0xC0, 0x00}));
  EXPECT_EQ(f.link.blocks[2].bytes, (Bytes{0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F}));
  EXPECT_EQ(f.link.blocks[3].bytes, (Bytes{0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50}));
  EXPECT_EQ(f.link.blocks[1].atMs - f.link.blocks[0].atMs, 100);
  EXPECT_EQ(f.link.blocks[3].atMs - f.link.blocks[2].atMs, 2000);
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" < FC", " < C0 00",
                                                    " < 90 3C 7F 40 7F 43 7F ",
                                                    " < 80 3C 50 40 50 43 50 "}));
  // Never more than 100 ms without serving the window.
  std::vector<std::string> pauses = f.window.effectsMatching({"pause"});
  EXPECT_EQ(pauses.size(), 23u);
  for (const auto& p : pauses) EXPECT_TRUE(p == "pause 100" || p == "pause 10") << p;
  EXPECT_EQ(f.link.nowMs, 2210);
  EXPECT_FALSE(f.state.TestBusy);
}

TEST(TestTransmission, TypedTextIsOneBlockOfOneBytePerCharacter) {
  struct Case {
    std::string text;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"A", {0x41}},
      {"F0 7E", {'F', '0', ' ', '7', 'E'}},
      {"\xC3\xA9\xC3\xBF", {0xE9, 0xFF}},                // é ÿ: Latin-1
      {"\xE2\x82\xAC" "x\xF0\x9F\x8E\xB9", {'?', 'x', '?'}},  // € and an emoji
      {"\xFF" "a", {'?', 'a'}},                          // malformed input
  };
  for (const Case& c : cases) {
    TestFixture f;
    f.window.texts[Control::Edit_Data] = c.text;
    Button_SendClick(f.ctx);
    ASSERT_EQ(f.link.blocks.size(), 1u) << c.text;
    EXPECT_EQ(f.link.blocks[0].bytes, c.bytes) << c.text;
    EXPECT_EQ(f.window.log, std::vector<std::string>{" < " + c.text});
  }
}

TEST(TestTransmission, TwoHundredFiftyCharactersGoAsOneBlock) {
  TestFixture f;
  f.window.texts[Control::Edit_Data] = std::string(250, 'z');
  Button_SendClick(f.ctx);
  ASSERT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.link.blocks[0].bytes.size(), 250u);
  EXPECT_EQ(f.link.droppedBlocks, 0);
}

TEST(TestTransmission, PortClosedSendsNothingAndLeavesTestFree) {
  TestFixture f;
  f.state.PortOpen = false;
  Button_SendClick(f.ctx);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"clear", "log:  Open port first ! ", "beep"}));
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_FALSE(f.state.TestBusy);
  f.state.PortOpen = true;
  Button_SendClick(f.ctx);
  EXPECT_EQ(f.link.blocks.size(), 4u);
}

TEST(TestTransmission, SecondClickDuringTheChordIsIgnored) {
  TestFixture f;
  int clicks = 0;
  f.window.onProcessPendingWork = [&] {
    if (clicks++ == 5) Button_SendClick(f.ctx);
  };
  Button_SendClick(f.ctx);
  EXPECT_EQ(f.link.blocks.size(), 4u);
  EXPECT_EQ(f.window.log.size(), 4u);
  f.window.onProcessPendingWork = nullptr;
  Button_SendClick(f.ctx);
  EXPECT_EQ(f.link.blocks.size(), 8u);
}

TEST(TestTransmission, WriteGivenDuringTheChordStartsAfterItAndLosesNothing) {
  TestFixture f;
  Bytes data(600);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  LoadIntoBuffer(f.state, data);
  f.setMultiBlock(true);
  // The data is no SysEx: Yes to the question, which must come once only,
  // when the write is given, not again when it starts after the chord.
  f.window.yesNoAnswers.push_back(true);

  int turns = 0;
  f.window.onProcessPendingWork = [&] {
    if (++turns == 8) Bt_StoreClick(f.ctx);  // while the chord is held
  };
  Button_SendClick(f.ctx);
  // Let the rest of the write run.
  for (int guard = 0; guard < 100 && (f.state.WriteRunning || f.link.writePending); ++guard) {
    f.link.completeSend();
    f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::SendDone));
  }

  EXPECT_EQ(f.link.droppedBlocks, 0);
  ASSERT_EQ(f.link.blocks.size(), 4u + 5u);
  EXPECT_EQ(f.link.blocks[3].bytes.front(), 0x80) << "the Note Off is not left out";
  Bytes written;
  for (std::size_t i = 4; i < f.link.blocks.size(); ++i) {
    written.insert(written.end(), f.link.blocks[i].bytes.begin(), f.link.blocks[i].bytes.end());
  }
  EXPECT_EQ(written, data);
  EXPECT_EQ(f.window.log.back(), " Memory bulk loading completed. ");
  EXPECT_FALSE(f.state.SendMode);
}

}  // namespace
