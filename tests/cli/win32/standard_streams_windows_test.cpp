// Standard output on Windows, where a pipe cannot be waited on for room: the
// dump reaches a reader whole and unchanged, an interrupt ends a write that a
// reader holds up, after an interrupt a reader that takes nothing for 2 s
// ends it too, and a reader that went away fails it as a closed pipe.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "cli/standard_streams.h"
#include "cli/wake_signal.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes Data(std::size_t size) {
  Bytes bytes(size);
  // 0A and 1A among them: a text-mode stream would change or end there.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

// A small pipe in standard output's place for one test.
class StandardOutputPipe : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_TRUE(CreatePipe(&read_, &write_, nullptr, 4096));
    SetStdHandle(STD_OUTPUT_HANDLE, write_);
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, previous_);
    if (read_ != nullptr) CloseHandle(read_);
    CloseHandle(write_);
  }

  // Reads `pieceSize` bytes at a time, `pause` apart, until `total` came.
  std::thread Reader(std::size_t total, std::size_t pieceSize, std::chrono::milliseconds pause) {
    return std::thread([=, this] {
      std::vector<uint8_t> piece(pieceSize);
      while (got_.size() < total) {
        DWORD n = 0;
        if (!ReadFile(read_, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr)) return;
        got_.insert(got_.end(), piece.begin(), piece.begin() + n);
        std::this_thread::sleep_for(pause);
      }
    });
  }
  void CloseReader() {
    CloseHandle(read_);
    read_ = nullptr;
  }

  HANDLE previous_ = nullptr;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  Bytes got_;
};

TEST_F(StandardOutputPipe, TheReaderGetsEveryByteUnchanged) {
  WakeSignal never;
  const Bytes data = Data(200000);
  std::thread reader = Reader(data.size(), 65536, std::chrono::milliseconds(0));
  EXPECT_EQ(WriteToStandardOutput(data.data(), data.size(), never.handle()), OutputWrite::Written);
  reader.join();
  EXPECT_EQ(got_, data);
}

TEST_F(StandardOutputPipe, AnInterruptEndsAWriteThatNoOneReads) {
  WakeSignal interrupt;
  const Bytes data = Data(100000);
  std::thread signal([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    interrupt.notify();
  });
  EXPECT_EQ(WriteToStandardOutput(data.data(), data.size(), interrupt.handle()),
            OutputWrite::Interrupted);
  signal.join();
}

// After an interrupt the kept blocks still go out, to a reader that keeps
// taking them however slowly; one that takes nothing ends the write.
TEST_F(StandardOutputPipe, AfterAnInterruptOnlyAStalledReaderEndsTheWrite) {
  const Bytes data = Data(24000);
  std::thread slow = Reader(data.size(), 4096, std::chrono::milliseconds(400));
  EXPECT_EQ(WriteToStandardOutput(data.data(), data.size(), -1), OutputWrite::Written);
  slow.join();
  EXPECT_EQ(got_, data);

  const auto start = Clock::now();
  EXPECT_EQ(WriteToStandardOutput(data.data(), data.size(), -1), OutputWrite::Interrupted);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kStalledOutputMs - 100));
}

TEST_F(StandardOutputPipe, AReaderThatWentAwayFailsTheWriteAsAClosedPipe) {
  WakeSignal never;
  CloseReader();
  const Bytes data = Data(1000);
  errno = 0;
  EXPECT_EQ(WriteToStandardOutput(data.data(), data.size(), never.handle()), OutputWrite::Failed);
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace

}  // namespace telvano
