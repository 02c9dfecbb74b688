#include "timing_link.h"

#include <chrono>
#include <thread>

#include "bench_support.h"
#include "serial/serial_event.h"

namespace telvano {

namespace bench {

TimingLink::TimingLink(SerialLink& inner, double lineBytesPerSecond)
    : inner_(inner), lineBytesPerSecond_(lineBytesPerSecond) {
  // A 1.5 MB write is some 12,000 chunks; growing the lists mid-write would
  // put the copying into the gaps being measured.
  offers_.reserve(16384);
  sendDones_.reserve(16384);
}

void TimingLink::set_handler(SerialEventHandler handler) {
  inner_.set_handler([this, handler = std::move(handler)](SerialLink&, int code) {
    if (code == ToCode(SerialEvent::SendDone)) {
      if (lineBytesPerSecond_ > 0) {
        Stamp offered;
        {
          std::lock_guard lock(mutex_);
          if (!offers_.empty()) offered = offers_.back();
        }
        const double due = offered.at + offered.length / lineBytesPerSecond_;
        std::this_thread::sleep_for(std::chrono::duration<double>(due - Now()));
      }
      const double at = Now();
      std::lock_guard lock(mutex_);
      sendDones_.push_back({at, 0});
    }
    // The handler gets this link, so the blocks it offers pass through here.
    if (handler) handler(*this, code);
  });
}

bool TimingLink::send_block(const uint8_t* data, int32_t length) {
  {
    const double at = Now();
    std::lock_guard lock(mutex_);
    offers_.push_back({at, length});
  }
  return inner_.send_block(data, length);
}

std::vector<TimingLink::Stamp> TimingLink::offers() const {
  std::lock_guard lock(mutex_);
  return offers_;
}

std::vector<TimingLink::Stamp> TimingLink::sendDones() const {
  std::lock_guard lock(mutex_);
  return sendDones_;
}

void TimingLink::clear() {
  std::lock_guard lock(mutex_);
  offers_.clear();
  sendDones_.clear();
}

}  // namespace bench

}  // namespace telvano
