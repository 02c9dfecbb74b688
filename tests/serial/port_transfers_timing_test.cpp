// The worker's timing rules on a clock the test sets: the 80 ms gap that ends
// a read, the 2 ms steps while a write drains, the 10 ms modem-status poll.
// Each step gives the time, what the device shows then, and what the
// transfers must have done and how long the worker may sleep next. The pty
// tests in engine_data_test.cpp check the same rules in real time.
#include "serial/port_transfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "fake_serial_device.h"

namespace telvano {

namespace {

using Clock = PortTransfers::Clock;
using Bytes = std::vector<uint8_t>;

// Any fixed point will do; fractions of a millisecond show the rounding.
Clock::time_point At(double ms) {
  return Clock::time_point(std::chrono::hours(1)) +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i + 1);
  return b;
}

struct TransfersRig {
  FakeSerialDevice device;
  WorkerEvents events;
  PortTransfers transfers{events};

  TransfersRig() { transfers.begin(device); }

  // The event the transfers signalled, taken; kPortActivity when none.
  int takeSignal() {
    WorkerEvents::PortReady ready;
    const int got = events.wait(WorkerEvents::PortWatch{}, 0, ready);
    if (got >= 0) events.reset(got);
    return got;
  }
  bool advance(double ms, bool readable, bool writable = false) {
    WorkerEvents::PortReady ready;
    ready.readable = readable;
    ready.writable = writable;
    return transfers.advance(ready, At(ms));
  }
};

// --- the read: no limit for the first byte, then 80 ms of silence or a full read ---

struct ReadStep {
  double at;      // ms
  int arriving;   // bytes that came since the last step (the port is readable then)
  bool done;      // ReadDone signalled at this step
  int timeout;    // timeout_ms afterwards; -1: sleep without limit
};
struct ReadCase {
  const char* name;
  int32_t size;
  std::vector<ReadStep> steps;
  int32_t count;  // read_count at the end
};

TEST(PortTransfersTiming, ReadEndsAfterTheGapOrWhenFull) {
  const ReadCase cases[] = {
      // After bytes came, the next ones gather for 2 ms; a gathering that
      // brings nothing goes back to the gap.
      {"a lone byte ends the read 80 ms later", 8,
       {{0, 0, false, -1}, {5, 1, false, 2}, {7, 0, false, 78}, {84.9, 0, false, 1},
        {85, 0, true, -1}}, 1},
      {"each byte starts the gap again", 8,
       {{0, 2, false, 2}, {2, 0, false, 78}, {79, 1, false, 2}, {81, 0, false, 78},
        {158, 2, false, 2}, {160, 0, false, 78}, {237.5, 0, false, 1}, {238, 0, true, -1}}, 5},
      {"a late wake-up ends it at once", 8, {{0, 3, false, 2}, {500, 0, true, -1}}, 3},
      {"a full read ends at once", 8, {{0, 0, false, -1}, {10, 8, true, -1}}, 8},
      {"filled in two parts within the gap", 8, {{0, 3, false, 2}, {40, 5, true, -1}}, 8},
      // Woken early for something else, the worker leaves them for the end
      // of the gathering, and takes all that came in one read.
      {"bytes that come while gathering wait for its end", 8,
       {{0, 1, false, 2}, {1, 3, false, 1}, {2, 0, false, 2}, {4, 4, true, -1}}, 8},
      {"no first byte: no limit", 8,
       {{0, 0, false, -1}, {80, 0, false, -1}, {600000, 0, false, -1}}, 0},
      {"a read of one byte", 1, {{0, 1, true, -1}}, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    Bytes into(static_cast<std::size_t>(c.size) + 4, 0xEE);
    rig.transfers.start_read(into.data(), c.size);
    EXPECT_TRUE(rig.transfers.watch().readable);
    std::size_t sent = 0;
    for (const ReadStep& s : c.steps) {
      SCOPED_TRACE(s.at);
      const Bytes upToNow = Counting(sent + static_cast<std::size_t>(s.arriving));
      rig.device.arrive(Bytes(upToNow.begin() + static_cast<long>(sent), upToNow.end()));
      sent = upToNow.size();
      ASSERT_TRUE(rig.advance(s.at, s.arriving > 0));
      EXPECT_EQ(rig.takeSignal(), s.done ? WorkerEvents::ReadDone : WorkerEvents::kPortActivity);
      EXPECT_EQ(rig.transfers.timeout_ms(At(s.at)), s.timeout);
    }
    EXPECT_EQ(rig.transfers.read_count(), c.count);
    const Bytes got(into.begin(), into.begin() + c.count);
    EXPECT_EQ(got, Counting(static_cast<std::size_t>(c.count)));
    // Nothing written beyond the read's size.
    EXPECT_EQ(into[static_cast<std::size_t>(c.size)], 0xEE);
  }
}

// At MIDI rate a byte comes every 0.32 ms: while the bytes of an unfinished
// read gather, the port's readability is not watched, so each of them does
// not wake the worker; a hang-up is still seen (poll reports it anyway).
TEST(PortTransfersTiming, ThePortIsNotWatchedWhileBytesGather) {
  TransfersRig rig;
  Bytes into(8);
  rig.transfers.start_read(into.data(), 8);
  ASSERT_TRUE(rig.transfers.watch().readable);
  rig.device.arrive(Counting(1));
  ASSERT_TRUE(rig.advance(0, true));
  EXPECT_FALSE(rig.transfers.watch().readable);
  rig.device.arrive(Bytes{2, 3});
  ASSERT_TRUE(rig.advance(2, false));
  EXPECT_EQ(rig.transfers.read_count(), 3);
  EXPECT_FALSE(rig.transfers.watch().readable) << "bytes came: gathering again";
  ASSERT_TRUE(rig.advance(4, false));
  EXPECT_TRUE(rig.transfers.watch().readable) << "nothing came: the first new byte wakes";
}

TEST(PortTransfersTiming, BytesBeyondTheReadStayForTheNextOne) {
  TransfersRig rig;
  Bytes first(8), second(8);
  rig.transfers.start_read(first.data(), 8);
  rig.device.arrive(Counting(12));
  ASSERT_TRUE(rig.advance(0, true));
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::ReadDone);
  EXPECT_EQ(rig.device.unread(), 4u);

  rig.transfers.start_read(second.data(), 8);
  ASSERT_TRUE(rig.advance(1, true));
  EXPECT_EQ(rig.transfers.read_count(), 4);
  EXPECT_EQ(Bytes(second.begin(), second.begin() + 4), (Bytes{9, 10, 11, 12}));
  // The gap counts from the bytes of this read, not the earlier ones (once
  // their gathering has brought nothing more).
  EXPECT_EQ(rig.transfers.timeout_ms(At(1)), 2);
  ASSERT_TRUE(rig.advance(3, false));
  EXPECT_EQ(rig.transfers.timeout_ms(At(3)), 78);
  ASSERT_TRUE(rig.advance(80.5, false));
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::kPortActivity);
  ASSERT_TRUE(rig.advance(81, false));
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::ReadDone);
}

// At MIDI rate the port is readable for one byte at a time: each wake-up must
// cost one read, not a second one that only finds the port empty.
TEST(PortTransfersTiming, AShortReadIsNotFollowedByAnEmptyOne) {
  struct Case {
    const char* name;
    std::size_t arriving;
    int reads;  // device reads in the one step
  } cases[] = {
      {"one byte of eight", 1, 1},
      {"seven bytes of eight", 7, 1},
      {"the full eight", 8, 1},
      {"more than the read holds", 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    Bytes into(8);
    rig.transfers.start_read(into.data(), 8);
    rig.device.arrive(Counting(c.arriving));
    ASSERT_TRUE(rig.advance(0, true));
    EXPECT_EQ(rig.device.read_calls(), c.reads);
    EXPECT_EQ(rig.transfers.read_count(), static_cast<int32_t>(std::min<std::size_t>(c.arriving, 8)));
  }
}

// --- the write: complete once its bytes have left, the queue asked every 2 ms ---

struct DrainStep {
  double at;     // ms
  int queue;     // the device's output queue then; -1: it cannot tell
  bool done;     // WriteDone signalled at this step
  int timeout;   // timeout_ms afterwards
  int queries;   // output-queue queries so far
};
struct DrainCase {
  const char* name;
  std::vector<DrainStep> steps;
};

TEST(PortTransfersTiming, WriteCompletesWhenTheQueueHasDrained) {
  const DrainCase cases[] = {
      {"drained at once", {{0, 0, true, -1, 1}}},
      {"asked again every 2 ms",
       {{0, 5, false, 2, 1}, {1, 5, false, 1, 1}, {1.5, 4, false, 1, 1}, {2, 3, false, 2, 2},
        {4, 0, true, -1, 3}}},
      {"a late wake-up asks at once", {{0, 5, false, 2, 1}, {7, 0, true, -1, 2}}},
      {"still queued after a late wake-up: the next step counts from then",
       {{0, 5, false, 2, 1}, {7, 2, false, 2, 2}, {8.5, 0, false, 1, 2}, {9, 0, true, -1, 3}}},
      {"a device that cannot tell counts as drained", {{0, -1, true, -1, 1}}},
  };
  const Bytes block = Counting(10);
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    rig.transfers.start_write(block.data(), static_cast<int32_t>(block.size()));
    // Tried at once: the device may have nothing to poll.
    EXPECT_EQ(rig.transfers.timeout_ms(At(0)), 0);
    for (const DrainStep& s : c.steps) {
      SCOPED_TRACE(s.at);
      rig.device.set_output_queue(s.queue);
      ASSERT_TRUE(rig.advance(s.at, false));
      EXPECT_EQ(rig.takeSignal(), s.done ? WorkerEvents::WriteDone : WorkerEvents::kPortActivity);
      EXPECT_EQ(rig.transfers.timeout_ms(At(s.at)), s.timeout);
      EXPECT_EQ(rig.device.queue_queries(), s.queries);
      // Every byte was handed over at the first step; the port is not
      // watched for room any more.
      EXPECT_EQ(rig.device.written(), block);
      EXPECT_FALSE(rig.transfers.watch().writable);
    }
  }
}

TEST(PortTransfersTiming, WriteThatDoesNotFitGoesOnWhenThePortHasRoom) {
  TransfersRig rig;
  const Bytes block = Counting(10);
  rig.device.set_write_room(4);
  rig.transfers.start_write(block.data(), 10);
  ASSERT_TRUE(rig.advance(0, false));
  EXPECT_EQ(rig.device.written(), Counting(4));
  // Now it waits for room, without a time limit and without asking the queue.
  EXPECT_TRUE(rig.transfers.watch().writable);
  EXPECT_EQ(rig.transfers.timeout_ms(At(0)), -1);
  rig.device.set_write_room(-1);
  ASSERT_TRUE(rig.advance(3, false, /*writable=*/false));
  EXPECT_EQ(rig.device.written(), Counting(4)) << "written although the port showed no room";
  EXPECT_EQ(rig.device.queue_queries(), 0);
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::kPortActivity);

  ASSERT_TRUE(rig.advance(5, false, /*writable=*/true));
  EXPECT_EQ(rig.device.written(), block);
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::WriteDone);
}

// --- the modem-status wait: sampled every 10 ms against the last state seen ---

struct StatusStep {
  double at;            // ms
  ModemStatus status;   // what the lines show then
  uint32_t events;      // the events signalled at this step; 0: none
  int timeout;          // timeout_ms afterwards
  int queries;          // status queries so far
};
struct StatusCase {
  const char* name;
  uint32_t mask;
  std::vector<StatusStep> steps;
};

TEST(PortTransfersTiming, ModemStatusIsSampledEvery10Ms) {
  const ModemStatus none{}, ring{true, false}, carrier{false, true}, both{true, true};
  const StatusCase cases[] = {
      {"a carrier change is seen at the next sample", kModemEventMask,
       {{0, none, 0, 10, 1}, {4, carrier, 0, 6, 1}, {9.5, carrier, 0, 1, 1},
        {10, carrier, kEventRlsd, -1, 2}}},
      {"the carrier going away counts too", kModemEventMask,
       {{0, carrier, 0, 10, 1}, {10, carrier, 0, 10, 2}, {20, none, kEventRlsd, -1, 3}}},
      {"only a ring that starts counts", kModemEventMask,
       {{0, ring, 0, 10, 1}, {10, none, 0, 10, 2}, {20, ring, kEventRing, -1, 3}}},
      {"both at once", kModemEventMask, {{0, none, 0, 10, 1}, {10, both, kEventRing | kEventRlsd, -1, 2}}},
      {"the carrier is not watched", kEventRing,
       {{0, none, 0, 10, 1}, {10, carrier, 0, 10, 2}, {20, both, kEventRing, -1, 3}}},
      {"a late wake-up samples at once", kModemEventMask,
       {{0, none, 0, 10, 1}, {35, none, 0, 10, 2}, {44, carrier, 0, 1, 2}, {45, carrier, kEventRlsd, -1, 3}}},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    rig.transfers.start_status_wait(c.mask);
    EXPECT_EQ(rig.transfers.timeout_ms(At(0)), 0);
    for (const StatusStep& s : c.steps) {
      SCOPED_TRACE(s.at);
      rig.device.set_modem_status(s.status);
      ASSERT_TRUE(rig.advance(s.at, false));
      EXPECT_EQ(rig.takeSignal(), s.events ? WorkerEvents::StatusDone : WorkerEvents::kPortActivity);
      if (s.events != 0) {
        EXPECT_EQ(rig.transfers.status_events(), s.events);
      }
      EXPECT_EQ(rig.transfers.timeout_ms(At(s.at)), s.timeout);
      EXPECT_EQ(rig.device.status_queries(), s.queries);
    }
  }
}

TEST(PortTransfersTiming, ChangeBetweenTwoStatusWaitsIsNotLost) {
  TransfersRig rig;
  rig.transfers.start_status_wait(kModemEventMask);
  ASSERT_TRUE(rig.advance(0, false));
  rig.device.set_modem_status({false, true});
  ASSERT_TRUE(rig.advance(10, false));
  ASSERT_EQ(rig.takeSignal(), WorkerEvents::StatusDone);

  // The carrier goes away before the worker asks for the next wait.
  rig.device.set_modem_status({});
  rig.transfers.start_status_wait(kModemEventMask);
  ASSERT_TRUE(rig.advance(12, false));
  EXPECT_EQ(rig.takeSignal(), WorkerEvents::StatusDone);
  EXPECT_EQ(rig.transfers.status_events(), kEventRlsd);
}

// --- a line that is gone ends the connection, whatever was outstanding ---

TEST(PortTransfersTiming, LineGoneEndsTheTransfers) {
  struct Case {
    const char* name;
    bool hangUp, failRead, failWrite;
  };
  const Case cases[] = {
      {"hang-up", true, false, false},
      {"read fails", false, true, false},
      {"write fails", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    Bytes into(8);
    const Bytes block = Counting(4);
    rig.transfers.start_read(into.data(), 8);
    rig.transfers.start_write(block.data(), 4);
    rig.device.fail_reads(c.failRead);
    rig.device.fail_writes(c.failWrite);
    // A hang-up with bytes to read hands them over first (below).
    if (!c.hangUp) rig.device.arrive({1});
    WorkerEvents::PortReady ready;
    ready.readable = !c.hangUp;
    ready.hung_up = c.hangUp;
    EXPECT_FALSE(rig.transfers.advance(ready, At(0)));
    EXPECT_EQ(rig.takeSignal(), WorkerEvents::kPortActivity) << "a failed transfer completed";
  }
}

// Bytes taken from the line before it went are the synthesizer's data (the
// last F7 of a dump, maybe): the read in progress is handed over however
// short, with what the line still holds, and only the next wait, finding
// nothing more, ends the connection.
TEST(PortTransfersTiming, EveryByteReadBeforeAHangUpIsHandedOver) {
  struct Case {
    const char* name;
    int readBefore;   // bytes of the read in progress, within its 80 ms gap
    int stillOnLine;  // bytes the line holds at the hang-up
    std::vector<int32_t> reads;  // the reads handed over, in order
  };
  const Case cases[] = {
      {"the read in progress", 3, 0, {3}},
      {"the read in progress and what is still there", 2, 3, {5}},
      {"only what is still there", 0, 4, {4}},
      {"more than a read holds: read after read", 5, 7, {8, 4}},
      {"nothing read, nothing there", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransfersRig rig;
    Bytes into(8);
    const Bytes all = Counting(static_cast<std::size_t>(c.readBefore + c.stillOnLine));
    rig.transfers.start_read(into.data(), 8);
    if (c.readBefore > 0) {
      rig.device.arrive(Bytes(all.begin(), all.begin() + c.readBefore));
      ASSERT_TRUE(rig.advance(0, true));
      ASSERT_EQ(rig.takeSignal(), WorkerEvents::kPortActivity) << "not yet complete";
    }
    rig.device.arrive(Bytes(all.begin() + c.readBefore, all.end()));

    Bytes handed;
    std::vector<int32_t> reads;
    WorkerEvents::PortReady gone;
    gone.hung_up = true;
    gone.readable = c.stillOnLine > 0;
    for (int turn = 0; turn < 5 && rig.transfers.advance(gone, At(10 + turn)); ++turn) {
      ASSERT_EQ(rig.takeSignal(), WorkerEvents::ReadDone);
      reads.push_back(rig.transfers.read_count());
      handed.insert(handed.end(), into.begin(), into.begin() + rig.transfers.read_count());
      rig.transfers.start_read(into.data(), 8);  // as receive_done asks
      gone.readable = rig.device.unread() > 0;
    }
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(handed, all) << "every byte, in order";
    EXPECT_FALSE(rig.transfers.advance(gone, At(20))) << "the connection ends once all is out";
  }
}

}  // namespace

}  // namespace telvano
