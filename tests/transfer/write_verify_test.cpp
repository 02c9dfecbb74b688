// The check after a write: the request after the line has settled, the
// answer captured and compared, the verdict, and the written data loaded
// again afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/memory_write_command.h"
#include "support/write_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/reset_transfer.h"
#include "transfer/timer_tick.h"
#include "transfer/write_verify.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using End = VerifyOutcome::End;

const Bytes kRequest = {0xF0, 0x43, 0x20, 0x09, 0xF7};

Bytes Bank() { return Concat(Block(20, 0x11), Block(30, 0x22)); }

struct VerifyFixture : WriteFixture {
  VerifyFixture() { setMultiBlock(true); }

  // Writes `data` with a check, to the point where the request has gone out.
  void writeAndAsk(const Bytes& data, int timeoutMs = 1000) {
    load(data);
    const VerifyRequest verify{kRequest, timeoutMs};
    WriteToMemory(ctx, &verify);
    for (int guard = 0; guard < 100 && (state.Write.running || link.writePending); ++guard) {
      if (link.writePending) {
        sendDone();
      } else if (!window.runWaitingTask()) {
        break;
      }
    }
    ASSERT_FALSE(state.Write.running);
    ASSERT_EQ(window.writeEnds.size(), 1u);
    // The line settles 500 ms before the request.
    const std::size_t sentBefore = link.blocks.size();
    for (int tick = 0; tick < 4; ++tick) TimerTick(ctx);
    EXPECT_EQ(link.blocks.size(), sentBefore) << "asked before the line settled";
    TimerTick(ctx);
    ASSERT_EQ(link.blocks.size(), sentBefore + 1);
    EXPECT_EQ(link.blocks.back().bytes, kRequest);
    sendDone();
  }
  void answer(const Bytes& bytes) {
    // As the port hands them over: up to 8 bytes at a time.
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
      const int n = static_cast<int>(std::min<std::size_t>(8, bytes.size() - at));
      HandleIncomingBytes(ctx, bytes.data() + at, n);
    }
  }
  // Ticks until the verdict; how many it took.
  int ticksToVerdict(int limit = 100) {
    for (int tick = 1; tick <= limit; ++tick) {
      TimerTick(ctx);
      if (!window.verifyEnds.empty()) return tick;
    }
    return -1;
  }
  bool logged(const std::string& line) const {
    return std::find(window.log.begin(), window.log.end(), line) != window.log.end();
  }
};

struct AnswerCase {
  const char* name;
  std::function<Bytes()> answer;
  End end;
  int counted;
  // At most this many ticks of silence after the answer until the verdict.
  int ticks;
  const char* line;
};

class VerifyAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VerifyAnswerTest, ComparesTheAnswerWithWhatWasWritten) {
  const AnswerCase& c = GetParam();
  VerifyFixture f;
  f.writeAndAsk(Bank());
  const Bytes answer = c.answer();
  f.answer(answer);
  const int ticks = f.ticksToVerdict();
  ASSERT_GT(ticks, 0) << "no verdict";
  EXPECT_LE(ticks, c.ticks);
  ASSERT_EQ(f.window.verifyEnds.size(), 1u);
  const VerifyOutcome& o = f.window.verifyEnds[0].outcome;
  EXPECT_EQ(o.end, c.end);
  EXPECT_EQ(o.blocksWritten, 2);
  EXPECT_EQ(o.comparison.counted(), c.counted);
  EXPECT_EQ(f.window.verifyEnds[0].answer, answer);
  EXPECT_EQ(f.state.Verify.answer, answer);
  EXPECT_TRUE(f.logged(c.line)) << c.line;
  // The answer is no dump of the user's: nothing to save, nothing unsaved.
  EXPECT_TRUE(f.window.dumpEnds.empty());
  EXPECT_FALSE(f.state.DumpUnsaved);
  // The written data is loaded again, ready for another write.
  EXPECT_EQ(Bytes(f.state.DataBuffer.begin(), f.state.DataBuffer.begin() + f.state.DataLength),
            Bank());
  EXPECT_TRUE(f.state.SendMode);
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_EQ(f.window.commandControlsEnabled(),
            (std::vector<bool>{false, false, false, false, true, true, false}));
  // A difference is shown in a message box too.
  const auto errors = f.window.effectsMatching({"error: "});
  EXPECT_EQ(errors.size(), c.end == End::Differs ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VerifyAnswerTest,
    ::testing::Values(
        // Once the two blocks written have come, a short silence ends the
        // answer, not two seconds.
        AnswerCase{"Equal", [] { return Bank(); }, End::Verified, 0, 3,
                   " Verified: the synthesizer holds the 2 blocks written. "},
        AnswerCase{"DeviceByteAloneDiffers",
                   [] {
                     Bytes b = Bank();
                     b[20 + 2] = 0x05;
                     return b;
                   },
                   End::Verified, 0, 3,
                   " Block 2 differs only in its device byte (byte 2), which is not counted. "},
        AnswerCase{"SecondBlockBent",
                   [] {
                     Bytes b = Bank();
                     b[20 + 9] = 0x23;
                     return b;
                   },
                   End::Differs, 1, 3, " Block 2 differs from byte 9 on: written 22, the answer 23. "},
        // One block short: two seconds of silence end it, as any multi-block dump.
        AnswerCase{"SecondBlockMissing", [] { return Block(20, 0x11); }, End::Differs, 1, 21,
                   " Block 2 is missing from the answer (1 block). "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerifyAfterWrite, NoAnswerWithinTheTimeout) {
  VerifyFixture f;
  f.writeAndAsk(Bank(), 1500);
  EXPECT_EQ(f.ticksToVerdict(), 15);
  ASSERT_EQ(f.window.verifyEnds.size(), 1u);
  EXPECT_EQ(f.window.verifyEnds[0].outcome.end, End::NoAnswer);
  EXPECT_TRUE(f.logged(" Not verified: no answer came within 1.5 s. The write itself went out. "));
  EXPECT_EQ(f.state.DataLength, static_cast<int32_t>(Bank().size()));
}

TEST(VerifyAfterWrite, ThePortClosedWhileWaitingAbandonsIt) {
  VerifyFixture f;
  f.writeAndAsk(Bank());
  f.answer(Block(20, 0x11));
  f.state.PortOpen = false;
  ResetTransfer(f.ctx, ResetVariant::Port);
  ASSERT_EQ(f.window.verifyEnds.size(), 1u);
  EXPECT_EQ(f.window.verifyEnds[0].outcome.end, End::Abandoned);
  EXPECT_FALSE(f.state.Verify.running());
  // Nothing more comes of it: no second verdict, nothing sent.
  const std::size_t sent = f.link.blocks.size();
  for (int tick = 0; tick < 30; ++tick) TimerTick(f.ctx);
  EXPECT_EQ(f.window.verifyEnds.size(), 1u);
  EXPECT_EQ(f.link.blocks.size(), sent);
}

TEST(VerifyAfterWrite, AWriteThatDoesNotRunLeavesNoCheckBehind) {
  VerifyFixture f;
  // The doubtful-data question is answered No: nothing is written.
  f.load(Bytes{0x01, 0x02, 0x03});
  f.window.yesNoAnswers.assign({false});
  const VerifyRequest verify{kRequest, 1000};
  WriteToMemory(f.ctx, &verify);
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_FALSE(f.state.Verify.running());
  // The next write, without a check, asks nothing afterwards.
  f.load(Bank());
  f.runWrite();
  for (int tick = 0; tick < 30; ++tick) TimerTick(f.ctx);
  EXPECT_TRUE(f.window.verifyEnds.empty());
  EXPECT_EQ(f.link.allBytes(), Bank());
}

}  // namespace

}  // namespace telvano
