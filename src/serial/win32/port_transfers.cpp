#include "serial/port_transfers.h"

#include <algorithm>

namespace telvano {

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
}  // namespace

milliseconds PortTransfers::DrainLimit(int bytes, int32_t speed) {
  // Eleven bits a byte covers every format the tool uses (start, eight data
  // bits, parity, stop); a port that cannot tell its speed is taken as slow.
  const long long bitsPerSecond = std::max<int32_t>(speed, 300);
  const long long lineMs = (static_cast<long long>(std::max(bytes, 0)) * 11 * 1000 +
                            bitsPerSecond - 1) / bitsPerSecond;
  return milliseconds{lineMs} + kDrainMargin;
}

void PortTransfers::begin(SerialDevice& device) {
  device_ = &device;
  reading_ = false;
  writing_ = false;
  draining_ = false;
  drained_ = false;
  watching_ = false;
  line_lost_ = false;
  read_paused_ = false;
  read_count_ = 0;
  status_events_ = 0;
}

void PortTransfers::start_read(uint8_t* into, int32_t size) {
  read_count_ = 0;
  read_into_ = into;
  read_size_ = size;
  reading_ = device_->start_read(into, static_cast<uint32_t>(size),
                                 events_.handle(WorkerEvents::ReadDone));
  if (!reading_) line_lost_ = true;
}

void PortTransfers::start_write(const uint8_t* from, int32_t length) {
  writing_ = device_->start_write(from, static_cast<uint32_t>(length),
                                  events_.handle(WorkerEvents::WriteDone));
  if (!writing_) line_lost_ = true;
}

void PortTransfers::start_status_wait(uint32_t) {
  // The mask is the one the port was opened with (SetCommMask).
  status_events_ = 0;
  watching_ = device_->start_status_wait(events_.handle(WorkerEvents::StatusDone));
  if (!watching_) line_lost_ = true;
}

int PortTransfers::wait_limit_ms() const {
  long long limit = -1;
  if (draining_) limit = kDrainPoll.count();
  if (read_paused_) {
    const long long untilRead = std::max<long long>(
        1, std::chrono::ceil<milliseconds>(read_again_at_ - Clock::now()).count());
    limit = limit < 0 ? untilRead : std::min(limit, untilRead);
  }
  return static_cast<int>(limit);
}

int PortTransfers::next_event() {
  for (;;) {
    // Looked at on every turn, not only when a wait times out: a stream of
    // reads would otherwise keep the time-out from ever coming.
    read_again_if_due();
    check_drain();
    if (line_lost_) return WorkerEvents::kWaitFailed;
    const int got = events_.wait(wait_limit_ms());
    bool handOn = true;
    switch (got) {
      case WorkerEvents::kTimedOut:
        handOn = false;
        break;
      // A completion with no transfer of its own under way is a late one of
      // a transfer the last connection's port kept: it is no news of this
      // connection. A drained write hands its completion on by the event.
      case WorkerEvents::ReadDone:
        handOn = reading_ ? take_read() : ignore(got);
        break;
      case WorkerEvents::WriteDone:
        if (writing_) {
          handOn = take_write();
        } else if (drained_) {
          drained_ = false;
        } else {
          handOn = ignore(got);
        }
        break;
      case WorkerEvents::StatusDone:
        handOn = watching_ ? take_status() : ignore(got);
        break;
      default:
        break;
    }
    if (handOn) return got;
  }
}

bool PortTransfers::ignore(int completion) {
  events_.reset(completion);
  return false;
}

SerialDevice::Outcome PortTransfers::finish(SerialDevice::Transfer which, int completion,
                                            uint32_t& moved) {
  const SerialDevice::Outcome outcome = device_->finish(which, moved);
  if (outcome != SerialDevice::Outcome::Pending) return outcome;
  // The event was set with the transfer still under way: by a late
  // completion of one the last connection's port kept. It is cleared before
  // a second look, so that the transfer's own completion, should it come in
  // between, sets it again rather than being cleared away.
  events_.reset(completion);
  return device_->finish(which, moved);
}

bool PortTransfers::take_read() {
  uint32_t moved = 0;
  switch (finish(SerialDevice::Read, WorkerEvents::ReadDone, moved)) {
    case SerialDevice::Outcome::Pending:
      return false;
    case SerialDevice::Outcome::Failed:
      // The bytes it holds were taken from the line: they are handed over
      // before the connection ends.
      line_lost_ = true;
      break;
    case SerialDevice::Outcome::Aborted:
    case SerialDevice::Outcome::Done:
      // Bytes an aborted read had taken are handed over as any others; the
      // next read is asked for once they are.
      if (moved == 0) {
        reading_ = false;
        events_.reset(WorkerEvents::ReadDone);
        read_again_later();
        // Handed on only to end the connection, with no bytes.
        return line_lost_;
      }
      break;
  }
  reading_ = false;
  read_count_ = static_cast<int32_t>(moved);
  return true;
}

void PortTransfers::read_again_later() {
  // A driver that has lost its device fails every call; one that answers is
  // given the read again.
  if (device_->output_queue() < 0) {
    line_lost_ = true;
    return;
  }
  read_paused_ = true;
  read_again_at_ = Clock::now() + kReadAgainPause;
}

void PortTransfers::read_again_if_due() {
  if (!read_paused_ || Clock::now() < read_again_at_) return;
  read_paused_ = false;
  start_read(read_into_, read_size_);
}

bool PortTransfers::take_write() {
  uint32_t moved = 0;
  const SerialDevice::Outcome outcome = finish(SerialDevice::Write, WorkerEvents::WriteDone, moved);
  if (outcome == SerialDevice::Outcome::Pending) return false;
  writing_ = false;
  if (outcome != SerialDevice::Outcome::Done) {
    line_lost_ = true;
    return false;
  }
  // A port that cannot tell its queue is taken as drained: waiting on it
  // would never end.
  const int queued = device_->output_queue();
  if (queued > 0) {
    events_.reset(WorkerEvents::WriteDone);
    draining_ = true;
    drain_deadline_ = Clock::now() + DrainLimit(queued, device_->line_speed());
    return false;
  }
  return true;
}

void PortTransfers::check_drain() {
  if (!draining_) return;
  if (device_->output_queue() > 0 && Clock::now() < drain_deadline_) return;
  draining_ = false;
  // Handed on through the event, so that a stop signalled meanwhile still
  // comes first.
  drained_ = true;
  events_.mark(WorkerEvents::WriteDone);
}

bool PortTransfers::take_status() {
  uint32_t moved = 0;
  const SerialDevice::Outcome outcome =
      finish(SerialDevice::Status, WorkerEvents::StatusDone, moved);
  if (outcome == SerialDevice::Outcome::Pending) return false;
  watching_ = false;
  if (outcome != SerialDevice::Outcome::Done) {
    line_lost_ = true;
    return false;
  }
  status_events_ = moved & kModemEventMask;
  return true;
}

}  // namespace telvano
