/*
 * Drives the Send button against a recorded link and a clock that moves only when the code pauses.
 * A click sends the test chord, typed text or a typed hex message, and each pause reports the
 * block in flight as sent, so a whole transmission runs inside one click. Further tests click
 * again or give a write command while the chord is sounding. The last group arms a capture first,
 * where only a dump request may go out and the answer is fed in by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/buffer_loading.h"
#include "support/inline_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/test_transmission.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// The pause handler keeps a pointer to this fixture, so a fixture must stay where it was built and
// not be copied.
struct TestFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};
  TestFixture() {
    openPort();
    // Each pause lets "the worker" finish the block in flight, as the line
    // does in far less than 10 ms.
    window.onPause = [this](int ms) {
      link.nowMs += ms;
      // A pause with no block in flight only moves the clock; raising SendDone then would report a
      // send that never took place.
      if (link.writePending) {
        link.completeSend();
        dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
      }
    };
  }
};

TEST(TestTransmission, ChordBlocksLogLinesAndTiming) {
  TestFixture f;
  Button_SendClick(f.ctx, f.window);
  ASSERT_EQ(f.link.blocks.size(), 4u);
  EXPECT_EQ(f.link.blocks[0].bytes, Bytes{0xFC});
  EXPECT_EQ(f.link.blocks[1].bytes, (Bytes{0xC0, 0x00}));
  EXPECT_EQ(f.link.blocks[2].bytes, (Bytes{0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F}));
  EXPECT_EQ(f.link.blocks[3].bytes, (Bytes{0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50}));
  EXPECT_EQ(f.link.blocks[1].atMs - f.link.blocks[0].atMs, 100);
  // The chord is held for 2000 ms, which is 20 of the pauses of 100 ms counted below.
  EXPECT_EQ(f.link.blocks[3].atMs - f.link.blocks[2].atMs, 2000);
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" < FC", " < C0 00",
                                                    " < 90 3C 7F 40 7F 43 7F ",
                                                    " < 80 3C 50 40 50 43 50 "}));
  // Never more than 100 ms without serving the window.
  std::vector<std::string> pauses = f.window.effectsMatching({"pause"});
  // 22 pauses of 100 ms and one of 10 ms make 23, and together the 2210 ms read from the clock
  // below.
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
  // Characters are counted, not UTF-8 bytes: the four bytes of the emoji become a single '?'. "F0
  // 7E" goes out as its five characters, not as two hex bytes.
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
    Button_SendClick(f.ctx, f.window);
    ASSERT_EQ(f.link.blocks.size(), 1u) << c.text;
    EXPECT_EQ(f.link.blocks[0].bytes, c.bytes) << c.text;
    // The log echoes the text as it was typed, even where a '?' was sent in its place.
    EXPECT_EQ(f.window.log, std::vector<std::string>{" < " + c.text});
  }
}

// Typed text is not cut at 128 bytes, unlike a memory write or a long hex message.
TEST(TestTransmission, TwoHundredFiftyCharactersGoAsOneBlock) {
  TestFixture f;
  f.window.texts[Control::Edit_Data] = std::string(250, 'z');
  Button_SendClick(f.ctx, f.window);
  ASSERT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.link.blocks[0].bytes.size(), 250u);
  EXPECT_EQ(f.link.droppedBlocks, 0);
}

TEST(TestTransmission, PortClosedSendsNothingAndLeavesTestFree) {
  TestFixture f;
  f.state.PortOpen = false;
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"clear", "log:  Open port first ! ", "beep"}));
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_FALSE(f.state.TestBusy);
  // The same fixture is used again on purpose: had the refused click left the test marked busy,
  // this second one would send nothing.
  f.state.PortOpen = true;
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.link.blocks.size(), 4u);
}

TEST(TestTransmission, SecondClickDuringTheChordIsIgnored) {
  TestFixture f;
  int clicks = 0;
  f.window.onProcessPendingWork = [&] {
    // Fires on the sixth turn only. The counter has moved on before the nested click runs, so work
    // processed inside that click cannot start another.
    if (clicks++ == 5) Button_SendClick(f.ctx, f.window);
  };
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.link.blocks.size(), 4u);
  EXPECT_EQ(f.window.log.size(), 4u);
  // Without the handler the next chord runs undisturbed and adds its own four blocks, which shows
  // that the ignored click left nothing locked.
  f.window.onProcessPendingWork = nullptr;
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.link.blocks.size(), 8u);
}

TEST(TestTransmission, WriteGivenDuringTheChordStartsAfterItAndLosesNothing) {
  TestFixture f;
  Bytes data(600);
  // The pattern repeats only after 256 bytes, so two neighbouring chunks of 128 differ and a swap
  // or a repeat would show in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  LoadIntoBuffer(f.state, data);
  f.setMultiBlock(true);
  // The data is no SysEx: Yes to the question, which must come once only,
  // when the write is given, not again when it starts after the chord.
  f.window.yesNoAnswers.push_back(true);

  int turns = 0;
  f.window.onProcessPendingWork = [&] {
    if (++turns == 8) Bt_StoreClick(f.ctx, f.window);  // while the chord is held
  };
  Button_SendClick(f.ctx, f.window);
  // Let the rest of the write run.
  for (int guard = 0; guard < 100 && (f.state.Write.running || f.link.writePending); ++guard) {
    f.link.completeSend();
    f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::SendDone));
  }

  EXPECT_EQ(f.link.droppedBlocks, 0);
  // Four blocks of the chord, then 600 bytes as four chunks of 128 and one of 88.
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

// A synthesizer without a dump button: the user arms the capture, types the
// dump request in hex and sends it; the answer is captured as any dump.
namespace request {

using Bytes = std::vector<uint8_t>;

// Adds the two ends of a dump request: type() fills the edit field that the Send button reads, and
// arrive() hands the synthesizer's answer directly to the capture.
struct RequestFixture : TestFixture {
  void type(const std::string& text) { window.texts[Control::Edit_Data] = text; }
  void arrive(const Bytes& bytes) {
    HandleIncomingBytes(ctx, bytes.data(), static_cast<int>(bytes.size()));
  }
};

TEST(DumpRequest, SentWhileArmedAndTheAnswerIsCaptured) {
  RequestFixture f;
  Button2Click(f.ctx);
  EXPECT_TRUE(f.window.isEnabled(Control::Button_Send)) << "a request can be sent while armed";
  f.type("f0 43 20 09 f7");

  Button_SendClick(f.ctx, f.window);

  ASSERT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.link.blocks[0].bytes, (Bytes{0xF0, 0x43, 0x20, 0x09, 0xF7}));
  // The echo is written from the bytes, so the lower-case input comes back in upper case.
  EXPECT_EQ(f.window.log.back(), " < F0 43 20 09 F7");
  f.arrive({0xF0, 0x43, 0x00, 0x09, 0x00, 0x01, 0x05, 0x7B, 0xF7});
  EXPECT_FALSE(f.window.isEnabled(Control::Button_Send)) << "not once the dump has begun";
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_EQ(BufferBytes(f.state), (Bytes{0xF0, 0x43, 0x00, 0x09, 0x00, 0x01, 0x05, 0x7B, 0xF7}));
}

// Neither an empty field nor plain text may go out while a capture is armed, though both are sent
// when none is. The refusal must also leave TestBusy clear, so that a proper request can follow.
TEST(DumpRequest, WhileArmedOnlyARequestGoesOut) {
  for (const std::string text : {"", "hello"}) {
    SCOPED_TRACE("text '" + text + "'");
    RequestFixture f;
    Button2Click(f.ctx);
    f.type(text);
    Button_SendClick(f.ctx, f.window);
    EXPECT_TRUE(f.link.blocks.empty());
    EXPECT_EQ(f.window.log.back(), kOnlyRequestWhileArmed);
    EXPECT_FALSE(f.state.TestBusy);
  }
}

TEST(DumpRequest, TheEchoShowsTheFilledInChecksumAndARefusalSaysWhy) {
  RequestFixture f;
  f.type("F0 41 10 42 11 40 00 7F 00 00 00 00 01 ?? F7");
  Button_SendClick(f.ctx, f.window);
  ASSERT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.link.blocks[0].bytes.at(13), 0x40);
  EXPECT_EQ(f.window.log.back(), " < F0 41 10 42 11 40 00 7F 00 00 00 00 01 40 F7");

  f.type("F0 43 FE 20 09 F7");
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.link.blocks.size(), 1u) << "nothing more sent";
  EXPECT_EQ(f.window.log.back(), " Not sent: real-time byte FE inside the messages ");
  EXPECT_EQ(f.window.effects.back(), "beep");
}

// The window reads typed hex by the command line's rule: blanks separate
// bytes, a lone digit is a byte of its own, an odd longer word is refused.
TEST(DumpRequest, LoneDigitsAreBytesAndAnOddWordIsRefusedWithItsPlace) {
  RequestFixture f;
  f.type("F0 7E 7F 6 1 F7");
  Button_SendClick(f.ctx, f.window);
  ASSERT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.link.blocks[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));

  // Words are counted from 1, so 061 is word 4. The refusal covers the whole message; the good
  // bytes before it are not sent either.
  f.type("F0 7E 7F 061 F7");
  Button_SendClick(f.ctx, f.window);
  EXPECT_EQ(f.link.blocks.size(), 1u) << "nothing more sent";
  EXPECT_NE(f.window.log.back().find("word 4 has an odd number of hex digits"), std::string::npos)
      << f.window.log.back();
}

// More than a write chunk: sent in chunks, each once the one before has left.
TEST(DumpRequest, LongMessagesGoOutInChunksPacedByTheLine) {
  RequestFixture f;
  std::string text = "F0 7D";
  Bytes expected{0xF0, 0x7D};
  for (int i = 0; i < 300; ++i) {
    text += " 11";
    expected.push_back(0x11);
  }
  text += " F7";
  expected.push_back(0xF7);
  f.type(text);

  Button_SendClick(f.ctx, f.window);

  ASSERT_EQ(f.link.blocks.size(), 3u);
  EXPECT_EQ(f.link.droppedBlocks, 0);
  EXPECT_EQ(f.link.allBytes(), expected);
  EXPECT_EQ(f.link.blocks[0].bytes.size(), 128u);
}

}  // namespace request

}  // namespace telvano
