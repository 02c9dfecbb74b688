#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace telvano {

// The received chunks on their way from the engine's worker to the UI thread,
// in the order they were read. The worker copies each chunk in and goes on
// reading at once; the UI thread takes everything queued in one go. The worker
// does not wait for the UI thread chunk by chunk: with chunks of at most 8
// bytes, several hundred a second, that would cost two thread switches each.
//
// Chunk borders are kept: the capture's rules look at each chunk (the limit
// test before it, the last byte of it), so a batch is handled chunk by chunk.
class ReceivedChunks {
 public:
  // What the UI thread takes: the bytes back to back and each chunk's length.
  struct Batch {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> lengths;
    bool empty() const { return lengths.empty(); }
  };

  // Worker. Returns true when the queue was empty, i.e. when a take must be
  // arranged; later chunks ride along with that one.
  bool push(const uint8_t* data, int count);

  // Worker: holds it while `limit` bytes or more wait, until the UI thread has
  // taken them or `release()` says the wait is over. A UI thread that is kept
  // from its queue (an error box is up, a command runs long) thus stops the
  // reading instead of letting the queue grow without end. `release` is asked
  // again every `recheck`.
  void waitBelow(std::size_t limit, const std::function<bool()>& release,
                 std::chrono::milliseconds recheck);

  // UI thread: moves everything queued into `batch` (its old contents are
  // dropped, its memory reused). False when nothing was queued.
  bool take(Batch& batch);

 private:
  std::mutex mutex_;
  std::condition_variable taken_;
  Batch queued_;
};

}  // namespace telvano
