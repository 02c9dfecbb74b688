#include "serial/port_transfers.h"

#include <algorithm>

namespace telvano {

namespace {
int MillisecondsUntil(PortTransfers::Clock::time_point when, PortTransfers::Clock::time_point now) {
  if (when <= now) return 0;
  // Rounded up, so the worker does not wake a little early and spin.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::min<long long>(ms, 60'000));
}
}  // namespace

void PortTransfers::begin(SerialDevice& device) {
  device_ = &device;
  reading_ = false;
  read_fill_ = 0;
  gathering_ = false;
  writing_ = false;
  write_try_now_ = false;
  watching_ = false;
  have_baseline_ = false;
  status_events_ = 0;
}

void PortTransfers::start_read(uint8_t* into, int32_t size) {
  reading_ = true;
  read_into_ = into;
  read_size_ = size;
  read_fill_ = 0;
  gathering_ = false;
}

void PortTransfers::start_write(const uint8_t* from, int32_t length) {
  writing_ = true;
  write_try_now_ = true;
  write_from_ = from;
  write_length_ = length;
  written_ = 0;
  next_drain_check_ = Clock::time_point{};
}

void PortTransfers::start_status_wait(uint32_t mask) {
  watching_ = true;
  watch_mask_ = mask;
  status_events_ = 0;
  next_status_check_ = Clock::time_point{};
}

int PortTransfers::next_event() {
  for (;;) {
    WorkerEvents::PortReady ready;
    const int got = events_.wait(watch(), timeout_ms(Clock::now()), ready);
    if (got != WorkerEvents::kPortActivity) return got;
    if (!advance(ready, Clock::now())) return WorkerEvents::kWaitFailed;
  }
}

WorkerEvents::PortWatch PortTransfers::watch() const {
  WorkerEvents::PortWatch w;
  w.fd = device_ ? device_->poll_fd() : -1;
  w.readable = reading_ && !gathering_;
  w.writable = writing_ && written_ < write_length_;
  return w;
}

int PortTransfers::timeout_ms(Clock::time_point now) const {
  int timeout = -1;
  auto sooner = [&](Clock::time_point when) {
    const int ms = MillisecondsUntil(when, now);
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  };
  if (reading_ && gathering_) {
    sooner(gather_until_);
  } else if (reading_ && read_fill_ > 0) {
    sooner(last_byte_ + kReadGap);
  }
  if (writing_ && write_try_now_) sooner(now);
  if (writing_ && written_ == write_length_) sooner(next_drain_check_);
  if (watching_) sooner(next_status_check_);
  return timeout;
}

bool PortTransfers::advance(const WorkerEvents::PortReady& ready, Clock::time_point now) {
  if (ready.hung_up) return hand_over_before_hang_up(ready);
  return advance_read(ready, now) && advance_write(ready, now) && advance_status(now);
}

bool PortTransfers::hand_over_before_hang_up(const WorkerEvents::PortReady& ready) {
  if (!reading_) return false;
  // What the line still holds comes first; a read that fails now is the
  // hang-up itself and changes nothing of what was read before.
  // Bytes left gathering are not reported readable: the port was not watched.
  if (ready.readable || gathering_) {
    gathering_ = false;
    while (read_fill_ < read_size_) {
      const long n = device_->read(read_into_ + read_fill_,
                                   static_cast<std::size_t>(read_size_ - read_fill_));
      if (n <= 0) break;
      read_fill_ += static_cast<int32_t>(n);
    }
  }
  // The bytes of the read in progress were taken from the line: they are
  // handed over before the connection ends, however short the read. The
  // next wait sees the hang-up again, with nothing read, and ends it.
  if (read_fill_ == 0) return false;
  reading_ = false;
  events_.mark(WorkerEvents::ReadDone);
  return true;
}

bool PortTransfers::advance_read(const WorkerEvents::PortReady& ready, Clock::time_point now) {
  if (!reading_) return true;
  // Woken early for something else: the gathering bytes wait their time.
  if (gathering_ && now < gather_until_) return true;
  const bool gathered = gathering_;
  gathering_ = false;
  bool got = false;
  if (ready.readable || gathered) {
    while (read_fill_ < read_size_) {
      const auto asked = read_size_ - read_fill_;
      const long n = device_->read(read_into_ + read_fill_, static_cast<std::size_t>(asked));
      if (n < 0) return false;
      if (n == 0) break;
      read_fill_ += static_cast<int32_t>(n);
      last_byte_ = now;
      got = true;
      // Fewer bytes than asked: the port has no more just now. Asking again
      // would only fail, a system call for every byte at MIDI rate; bytes
      // that come meanwhile wake the next wait.
      if (n < asked) break;
    }
  }
  if (read_fill_ > 0 && (read_fill_ == read_size_ || now - last_byte_ >= kReadGap)) {
    reading_ = false;
    events_.mark(WorkerEvents::ReadDone);
  } else if (got) {
    // Bytes are coming: let the next ones gather. A gathering that brought
    // nothing goes back to watching, so that the first byte after a silence
    // wakes the worker at once and the silence is counted from the last byte.
    gathering_ = true;
    gather_until_ = now + kGather;
  }
  return true;
}

bool PortTransfers::advance_write(const WorkerEvents::PortReady& ready, Clock::time_point now) {
  if (!writing_) return true;
  if (written_ < write_length_ && (ready.writable || write_try_now_)) {
    while (written_ < write_length_) {
      const long n = device_->write(write_from_ + written_,
                                    static_cast<std::size_t>(write_length_ - written_));
      if (n < 0) return false;
      if (n == 0) break;
      written_ += static_cast<int32_t>(n);
    }
  }
  write_try_now_ = false;
  if (written_ == write_length_ && now >= next_drain_check_) {
    // A device that cannot tell its queue is taken as drained: waiting on it
    // would never end.
    if (device_->output_queue() <= 0) {
      writing_ = false;
      events_.mark(WorkerEvents::WriteDone);
    } else {
      next_drain_check_ = now + kDrainPoll;
    }
  }
  return true;
}

bool PortTransfers::advance_status(Clock::time_point now) {
  if (!watching_ || now < next_status_check_) return true;
  ModemStatus status;
  if (!device_->modem_status(status)) return false;
  uint32_t changes = 0;
  if (have_baseline_) {
    if ((watch_mask_ & kEventRing) && status.ring && !baseline_.ring) changes |= kEventRing;
    if ((watch_mask_ & kEventRlsd) && status.carrier != baseline_.carrier) changes |= kEventRlsd;
  }
  // The state seen now is what the next wait compares against, so a change
  // between two waits is not lost.
  baseline_ = status;
  have_baseline_ = true;
  if (changes != 0) {
    watching_ = false;
    status_events_ = changes;
    events_.mark(WorkerEvents::StatusDone);
  } else {
    next_status_check_ = now + kStatusPoll;
  }
  return true;
}

}  // namespace telvano
