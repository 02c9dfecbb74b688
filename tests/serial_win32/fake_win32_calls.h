#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "serial/win32_calls.h"

namespace telvano {

// A COM port driver without hardware, at the seam of the Win32 calls: it
// records what the back end asks and answers as scripted. Reads and writes
// are overlapped as the system's are: a transfer that cannot complete at once
// stays pending and is completed later by setting its OVERLAPPED record's
// event. The test thread plays the line (arrive, unplug, the output queue);
// everything goes through one mutex, since the worker calls in at the same
// time.
class FakeWin32Calls final : public Win32Calls {
 public:
  static inline HANDLE const kPort = reinterpret_cast<HANDLE>(std::intptr_t{0x5e1a1});
  // A wait for a transfer without a time limit (GetOverlappedResult told to
  // wait) on a transfer the driver keeps would never return: the stand-in
  // gives up after this long and counts it, so a test fails instead of
  // hanging.
  static constexpr auto kStuckWait = std::chrono::seconds(3);

  FakeWin32Calls() = default;
  FakeWin32Calls(const FakeWin32Calls&) = delete;
  FakeWin32Calls& operator=(const FakeWin32Calls&) = delete;
  ~FakeWin32Calls() override {
    for (std::thread& t : cancellers_) t.join();
  }

  // --- scripted answers: a non-zero error makes the call fail with it ---
  DWORD open_error = 0;
  DWORD mask_error = 0;
  DWORD timeouts_error = 0;
  DWORD state_error = 0;
  DWORD escape_error = 0;
  // ClearCommError fails with it (as it does once the driver lost its device).
  DWORD clear_error = 0;

  // --- misbehaving drivers ---
  // CancelIoEx is taken and does nothing.
  bool ignore_cancel = false;
  // Closing the handle leaves the transfers pending too (a wedged driver);
  // otherwise it ends them, as a driver does.
  bool ignore_close = false;
  // SetCommState fails with ERROR_INVALID_PARAMETER at this speed (a 16550
  // at 31250 Bd).
  DWORD refused_speed = 0;
  // SetCommState at the first speed is taken, and GetCommState gives the
  // second one back.
  std::pair<DWORD, DWORD> rounded_speed{0, 0};
  // Every read completes at once with no byte.
  bool empty_reads = false;
  // SetCommState ends a pending read with ERROR_OPERATION_ABORTED.
  bool abort_read_on_state = false;

  // A transfer the back end gave up on completes at last, as aborted.
  void complete_abandoned() {
    std::lock_guard lock(mutex_);
    for (Transfer& t : abandoned_) {
      if (t.pending) complete(t, false, 0, ERROR_OPERATION_ABORTED);
    }
  }

  // Bytes that have come in on the line: they complete a pending read (as
  // many as it asks for), or wait for the next one.
  void arrive(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    if (read_.pending) fill_read(true);
  }
  // Writes stay pending (the driver does not take the bytes) until released.
  void hold_writes(bool hold) {
    std::lock_guard lock(mutex_);
    hold_writes_ = hold;
    if (!hold && write_.pending) complete(write_, true, write_.size, 0);
  }
  // The modem inputs as GetCommModemStatus gives them (MS_RING_ON, ...).
  void set_modem_status(DWORD status) {
    std::lock_guard lock(mutex_);
    modem_status_ = status;
  }
  // A modem event the port was told to watch for (EV_RING, EV_RLSD): it
  // completes a pending modem-status wait.
  void modem_event(DWORD events) {
    std::lock_guard lock(mutex_);
    if (!status_.pending) return;
    *status_mask_ = events;
    complete(status_, true, 0, 0);
  }
  int status_waits() const { return copy(status_waits_); }
  bool status_wait_pending() const {
    std::lock_guard lock(mutex_);
    return status_.pending;
  }
  void set_output_queue(DWORD bytes) {
    std::lock_guard lock(mutex_);
    output_queue_ = bytes;
  }
  // The converter is pulled out: a pending read fails with `error` after the
  // bytes it had taken, and a pending write fails; later calls fail at once.
  void unplug(DWORD error, const std::vector<uint8_t>& lastBytes = {}) {
    std::lock_guard lock(mutex_);
    gone_error_ = error;
    if (read_.pending) {
      const DWORD n = std::min<DWORD>(read_.size, DWORD(lastBytes.size()));
      std::copy(lastBytes.begin(), lastBytes.begin() + n, read_.into);
      complete(read_, false, n, error);
    }
    if (write_.pending) complete(write_, false, 0, error);
  }

  // --- what happened ---
  struct Opening {
    std::string name;
    DWORD access, share, disposition, flags;
  };
  std::vector<Opening> openings() const { return copy(openings_); }
  // Every call that changes the line, in order: "state 19200 rts=1 cts=0",
  // "escape SETRTS", "mask 0x120", "timeouts 80/0/0/0/0", "cancel",
  // "read aborted", "write aborted", "purge", "close".
  std::vector<std::string> log() const { return copy(log_); }
  std::vector<DCB> states() const { return copy(states_); }
  std::vector<uint8_t> written() const { return copy(written_); }
  bool read_pending() const {
    std::lock_guard lock(mutex_);
    return read_.pending;
  }
  bool write_pending() const {
    std::lock_guard lock(mutex_);
    return write_.pending;
  }
  // GetOverlappedResult calls that were to wait for their transfer.
  int waited_results() const { return copy(waited_results_); }
  // Of those, the ones that would have waited for ever.
  int stuck_waits() const { return copy(stuck_waits_); }
  // Transfers started on an OVERLAPPED record that still belonged to a
  // pending transfer the back end had given up on.
  int reused_records() const { return copy(reused_records_); }
  int reads() const { return copy(reads_); }
  int clear_error_calls() const { return copy(clear_error_calls_); }

  // --- Win32Calls ---
  HANDLE CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition,
                     DWORD flags) override {
    std::lock_guard lock(mutex_);
    openings_.push_back({name, access, share, disposition, flags});
    if (open_error != 0) return fail_handle(open_error);
    gone_error_ = 0;
    return kPort;
  }
  BOOL CloseHandle(HANDLE) override {
    std::lock_guard lock(mutex_);
    log_.push_back("close");
    if (!ignore_close) abort_pending("aborted at close");
    return TRUE;
  }
  BOOL SetCommMask(HANDLE, DWORD mask) override {
    char text[32];
    std::snprintf(text, sizeof text, "mask 0x%lx", static_cast<unsigned long>(mask));
    return logged(text, mask_error);
  }
  BOOL SetCommTimeouts(HANDLE, const COMMTIMEOUTS& t) override {
    return logged("timeouts " + std::to_string(t.ReadIntervalTimeout) + "/" +
                      std::to_string(t.ReadTotalTimeoutMultiplier) + "/" +
                      std::to_string(t.ReadTotalTimeoutConstant) + "/" +
                      std::to_string(t.WriteTotalTimeoutMultiplier) + "/" +
                      std::to_string(t.WriteTotalTimeoutConstant),
                  timeouts_error);
  }
  BOOL GetCommState(HANDLE, DCB& dcb) override {
    std::lock_guard lock(mutex_);
    dcb = current_;
    if (rounded_speed.first != 0 && dcb.BaudRate == rounded_speed.first) {
      dcb.BaudRate = rounded_speed.second;
    }
    return TRUE;
  }
  BOOL SetCommState(HANDLE, const DCB& dcb) override {
    std::lock_guard lock(mutex_);
    log_.push_back("state " + std::to_string(dcb.BaudRate) + " rts=" +
                   std::to_string(dcb.fRtsControl) + " cts=" + std::to_string(dcb.fOutxCtsFlow));
    if (state_error != 0) return fail(state_error);
    if (refused_speed != 0 && dcb.BaudRate == refused_speed) return fail(ERROR_INVALID_PARAMETER);
    states_.push_back(dcb);
    current_ = dcb;
    if (abort_read_on_state && read_.pending) {
      log_.push_back("read aborted");
      complete(read_, false, 0, ERROR_OPERATION_ABORTED);
    }
    return TRUE;
  }
  BOOL EscapeCommFunction(HANDLE, DWORD function) override {
    const char* name = function == SETRTS   ? "SETRTS"
                       : function == CLRRTS ? "CLRRTS"
                       : function == SETDTR ? "SETDTR"
                       : function == CLRDTR ? "CLRDTR"
                                            : "other";
    return logged(std::string("escape ") + name, escape_error);
  }
  BOOL GetCommModemStatus(HANDLE, DWORD& status) override {
    std::lock_guard lock(mutex_);
    status = modem_status_;
    return TRUE;
  }
  BOOL ClearCommError(HANDLE, DWORD& errors, COMSTAT& status) override {
    std::lock_guard lock(mutex_);
    ++clear_error_calls_;
    if (clear_error != 0) return fail(clear_error);
    if (gone_error_ != 0) return fail(gone_error_);
    errors = 0;
    status = COMSTAT{};
    status.cbOutQue = output_queue_;
    return TRUE;
  }
  BOOL PurgeComm(HANDLE, DWORD) override { return logged("purge"); }
  BOOL ReadFile(HANDLE, void* into, DWORD size, OVERLAPPED& ov) override {
    std::lock_guard lock(mutex_);
    if (gone_error_ != 0) return fail(gone_error_);
    ++reads_;
    renew(read_, ov);
    read_.into = static_cast<uint8_t*>(into);
    read_.size = size;
    if (empty_reads) {
      complete(read_, true, 0, 0);
      return TRUE;
    }
    if (!input_.empty()) {
      fill_read(true);
      return TRUE;
    }
    return fail(ERROR_IO_PENDING);
  }
  BOOL WriteFile(HANDLE, const void* from, DWORD length, OVERLAPPED& ov) override {
    std::lock_guard lock(mutex_);
    if (gone_error_ != 0) return fail(gone_error_);
    const auto* bytes = static_cast<const uint8_t*>(from);
    written_.insert(written_.end(), bytes, bytes + length);
    renew(write_, ov);
    write_.size = length;
    if (!hold_writes_) {
      complete(write_, true, length, 0);
      return TRUE;
    }
    return fail(ERROR_IO_PENDING);
  }
  BOOL WaitCommEvent(HANDLE, DWORD& events, OVERLAPPED& ov) override {
    std::lock_guard lock(mutex_);
    if (gone_error_ != 0) return fail(gone_error_);
    ++status_waits_;
    renew(status_, ov);
    status_mask_ = &events;
    return fail(ERROR_IO_PENDING);
  }
  BOOL GetOverlappedResult(HANDLE, OVERLAPPED& ov, DWORD& moved, BOOL wait) override {
    std::unique_lock lock(mutex_);
    Transfer* t = (read_.ov == &ov)     ? &read_
                  : (write_.ov == &ov)  ? &write_
                  : (status_.ov == &ov) ? &status_
                                        : nullptr;
    if (t == nullptr) return fail(ERROR_INVALID_PARAMETER);
    if (wait) ++waited_results_;
    if (t->pending) {
      if (!wait) return fail(ERROR_IO_INCOMPLETE);
      if (!done_.wait_for(lock, kStuckWait, [t] { return !t->pending; })) {
        ++stuck_waits_;
        return fail(ERROR_OPERATION_ABORTED);
      }
    }
    moved = t->moved;
    return t->ok ? TRUE : fail(t->error);
  }
  BOOL CancelIoEx(HANDLE, OVERLAPPED*) override {
    std::lock_guard lock(mutex_);
    log_.push_back("cancel");
    if (ignore_cancel) return TRUE;
    // As the system does, some time later and on another thread.
    for (Transfer* t : {&read_, &write_, &status_}) {
      if (t->pending) cancelled_.push_back(t);
    }
    if (!cancelled_.empty()) {
      cancellers_.emplace_back([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard inner(mutex_);
        for (Transfer* t : cancelled_) {
          if (t->pending) abort(*t, "aborted");
        }
        cancelled_.clear();
      });
    }
    return TRUE;
  }
  DWORD GetLastError() override { return last_error_; }

 private:
  struct Transfer {
    OVERLAPPED* ov = nullptr;
    uint8_t* into = nullptr;
    DWORD size = 0;
    bool pending = false;
    bool ok = false;
    DWORD moved = 0;
    DWORD error = 0;
  };

  template <class T>
  T copy(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }
  BOOL fail(DWORD error) {
    last_error_ = error;
    return FALSE;
  }
  HANDLE fail_handle(DWORD error) {
    last_error_ = error;
    return INVALID_HANDLE_VALUE;
  }
  BOOL logged(const std::string& entry, DWORD error = 0) {
    std::lock_guard lock(mutex_);
    log_.push_back(entry);
    return error == 0 ? TRUE : fail(error);
  }
  // Mutex held. A transfer of this kind that is still pending is one the
  // back end gave up on: kept, so that it can complete later.
  void renew(Transfer& t, OVERLAPPED& ov) {
    for (const Transfer& old : abandoned_) {
      if (old.pending && old.ov == &ov) ++reused_records_;
    }
    if (t.pending) abandoned_.push_back(t);
    t = Transfer{};
    t.ov = &ov;
    t.pending = true;
    ::ResetEvent(ov.hEvent);
  }
  void abort(Transfer& t, const char* how) {
    log_.push_back(std::string(&t == &read_ ? "read " : &t == &write_ ? "write " : "status wait ") +
                   how);
    complete(t, false, 0, ERROR_OPERATION_ABORTED);
  }
  void abort_pending(const char* how) {
    for (Transfer* t : {&read_, &write_, &status_}) {
      if (t->pending) abort(*t, how);
    }
  }
  void fill_read(bool ok) {
    const DWORD n = std::min<DWORD>(read_.size, DWORD(input_.size()));
    std::copy(input_.begin(), input_.begin() + n, read_.into);
    input_.erase(input_.begin(), input_.begin() + n);
    complete(read_, ok, n, 0);
  }
  void complete(Transfer& t, bool ok, DWORD moved, DWORD error) {
    t.pending = false;
    t.ok = ok;
    t.moved = moved;
    t.error = error;
    ::SetEvent(t.ov->hEvent);
    done_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable done_;
  static inline thread_local DWORD last_error_ = 0;
  std::vector<Opening> openings_;
  std::vector<std::string> log_;
  std::vector<DCB> states_;
  DCB current_{};
  std::deque<uint8_t> input_;
  std::vector<uint8_t> written_;
  bool hold_writes_ = false;
  DWORD output_queue_ = 0;
  DWORD gone_error_ = 0;
  Transfer read_;
  Transfer write_;
  Transfer status_;
  DWORD* status_mask_ = nullptr;
  int status_waits_ = 0;
  DWORD modem_status_ = 0;
  std::vector<Transfer*> cancelled_;
  std::vector<std::thread> cancellers_;
  std::deque<Transfer> abandoned_;
  int waited_results_ = 0;
  int stuck_waits_ = 0;
  int reused_records_ = 0;
  int reads_ = 0;
  int clear_error_calls_ = 0;
};

}  // namespace telvano
