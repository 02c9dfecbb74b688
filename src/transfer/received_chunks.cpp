/*
 * Moves chunks between two threads under one mutex: push appends, take swaps the whole batch out
 * and wakes a held waitBelow.
 */
#include "transfer/received_chunks.h"

#include <utility>

namespace telvano {

bool ReceivedChunks::push(const uint8_t* data, int count) {
  std::lock_guard lock(mutex_);
  const bool wasEmpty = queued_.empty();
  queued_.bytes.insert(queued_.bytes.end(), data, data + count);
  // The count must fit in 16 bits, or the lengths no longer add up to the bytes.
  queued_.lengths.push_back(static_cast<uint16_t>(count));
  return wasEmpty;
}

void ReceivedChunks::waitBelow(std::size_t limit, const std::function<bool()>& release,
                               std::chrono::milliseconds recheck) {
  std::unique_lock lock(mutex_);
  while (queued_.bytes.size() >= limit) {
    // Asked without the lock: it may take locks of its own.
    lock.unlock();
    if (release()) return;
    lock.lock();
    // A timeout leads back to release(), so a change in its answer needs no notify.
    taken_.wait_for(lock, recheck, [&] { return queued_.bytes.size() < limit; });
  }
}

bool ReceivedChunks::take(Batch& batch) {
  batch.bytes.clear();
  batch.lengths.clear();
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return false;
    std::swap(batch, queued_);
  }
  taken_.notify_all();
  return true;
}

}  // namespace telvano
