/*
 * Checks the queue that carries received chunks from a worker to the side that takes them. push()
 * tells whether a take has to be requested, take() hands over everything queued in one batch, and
 * waitBelow() holds the worker while too many bytes wait. The first test follows one queue through
 * filling, emptying and refilling; the second uses a real thread to show what ends the wait.
 */
#include "transfer/received_chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace telvano {

namespace {

// Cuts the flat byte run back into chunks by adding up the lengths. The sum must meet the end of
// the bytes exactly, or a chunk's border was lost.
std::vector<std::vector<uint8_t>> Chunks(const ReceivedChunks::Batch& batch) {
  std::vector<std::vector<uint8_t>> out;
  std::size_t offset = 0;
  for (uint16_t length : batch.lengths) {
    out.emplace_back(batch.bytes.begin() + offset, batch.bytes.begin() + offset + length);
    offset += length;
  }
  EXPECT_EQ(offset, batch.bytes.size());
  return out;
}

TEST(ReceivedChunks, OnlyTheFirstChunkBehindAnEmptyQueueAsksForATake) {
  ReceivedChunks chunks;
  const uint8_t a[] = {0xF0, 0x41}, b[] = {0x10}, c[] = {0x42, 0x12, 0xF7};
  EXPECT_TRUE(chunks.push(a, 2));
  EXPECT_FALSE(chunks.push(b, 1));
  EXPECT_FALSE(chunks.push(c, 3));

  ReceivedChunks::Batch batch;
  ASSERT_TRUE(chunks.take(batch));
  EXPECT_EQ(batch.bytes.size(), 6u) << "one take holds every chunk queued";
  // In order, each chunk with its own borders.
  EXPECT_EQ(Chunks(batch), (std::vector<std::vector<uint8_t>>{{0xF0, 0x41}, {0x10}, {0x42, 0x12, 0xF7}}));
  EXPECT_FALSE(chunks.take(batch)) << "the take left nothing queued";
  EXPECT_TRUE(batch.empty()) << "an empty take leaves no old chunks behind";

  EXPECT_TRUE(chunks.push(b, 1)) << "after a take the queue is empty again";
  ASSERT_TRUE(chunks.take(batch));
  EXPECT_EQ(Chunks(batch), (std::vector<std::vector<uint8_t>>{{0x10}}));
}

TEST(ReceivedChunks, AFullQueueHoldsTheWorkerUntilATakeOrARelease) {
  const std::vector<uint8_t> eight(8, 0x55);
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "taken");
    ReceivedChunks chunks;
    for (int i = 0; i < 8; ++i) chunks.push(eight.data(), 8);  // 64 bytes

    std::promise<void> waiting;
    std::atomic<int> asked{0};
    std::atomic<bool> release{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
      chunks.waitBelow(64, [&] {
        // The predicate may be asked many times, but a promise can be set only once.
        if (asked++ == 0) waiting.set_value();
        return release.load();
      }, std::chrono::milliseconds(1));
      returned = true;
    });
    // Once the predicate has been asked, the worker is known to be inside the wait; before that, a
    // false `returned` could just mean a thread not yet started.
    waiting.get_future().wait();
    EXPECT_FALSE(returned) << "64 bytes wait: the worker is held";
    if (released) {
      // The 64 bytes stay queued here, so only the release can end the wait.
      release = true;
    } else {
      ReceivedChunks::Batch batch;
      ASSERT_TRUE(chunks.take(batch));
    }
    worker.join();
    EXPECT_TRUE(returned);
  }

  // Below the limit nothing waits, and the release is not even asked.
  ReceivedChunks chunks;
  chunks.push(eight.data(), 8);
  bool asked = false;
  // Returning true as well as noting the call keeps a wrong query from hanging the test.
  chunks.waitBelow(64, [&] { return asked = true; }, std::chrono::milliseconds(1));
  EXPECT_FALSE(asked);
}

}  // namespace

}  // namespace telvano
