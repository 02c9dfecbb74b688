#include "serial/serial_device.h"

#include <algorithm>

#include "serial/line_dcb.h"
#include "serial/win32_calls.h"

namespace telvano {

static_assert(kEventRing == EV_RING && kEventRlsd == EV_RLSD,
              "the engine's modem events are the port's own");

namespace {

// The speeds every PC serial port makes (the CBR_ values up to 115200).
bool IsStandardSpeed(int32_t speed) {
  for (int32_t standard : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600,
                           115200}) {
    if (speed == standard) return true;
  }
  return false;
}

}  // namespace

struct SerialDevice::Records {
  OVERLAPPED overlapped[3] = {};
  bool outstanding[3] = {};
  DWORD event_mask = 0;  // filled in by the modem-status wait
};

SerialDevice::SerialDevice() : SerialDevice(SystemWin32Calls()) {}

SerialDevice::SerialDevice(Win32Calls& calls)
    : calls_(calls),
      handle_(INVALID_HANDLE_VALUE),
      transfers_handle_(INVALID_HANDLE_VALUE),
      records_(std::make_unique<Records>()) {}

SerialDevice::~SerialDevice() {
  settle_transfers();
  close();
  settle_transfers();
  // A port that kept a transfer may still write its record; the records stay
  // theirs for good.
  for (auto& records : abandoned_) static_cast<void>(records.release());
  if (any_outstanding()) static_cast<void>(records_.release());
}

bool SerialDevice::is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

bool SerialDevice::open(const char* path) {
  error_ = 0;
  // No sharing: a second program (or a second engine) is refused with
  // ERROR_ACCESS_DENIED while this one holds the port.
  HANDLE h = calls_.CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(calls_.GetLastError());
    return false;
  }
  handle_ = h;
  settings_made_ = false;
  line_speed_ = 0;
  // A transfer the last port never gave back keeps its record: the port may
  // still complete it, and must not complete one of this connection instead.
  if (any_outstanding()) {
    abandoned_.push_back(std::move(records_));
    records_ = std::make_unique<Records>();
  } else {
    *records_ = Records{};
  }
  transfers_handle_ = h;
  return true;
}

bool SerialDevice::any_outstanding() const {
  for (bool out : records_->outstanding) {
    if (out) return true;
  }
  return false;
}

void SerialDevice::take_back(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  for (int i = 0; i < 3; ++i) {
    OVERLAPPED& ov = records_->overlapped[i];
    while (records_->outstanding[i]) {
      DWORD moved = 0;
      if (calls_.GetOverlappedResult(transfers_handle_, ov, moved, FALSE) ||
          calls_.GetLastError() != ERROR_IO_INCOMPLETE) {
        records_->outstanding[i] = false;
        break;
      }
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
      if (left.count() <= 0) break;
      // The completion sets the record's event. One found set with the
      // transfer still under way was left from before (a completion already
      // taken): cleared, so that the next wait sleeps. A completion between
      // the look and the clearing is found at the next look, a slice later.
      const DWORD slice = static_cast<DWORD>(std::min<long long>(left.count(), 20));
      if (::WaitForSingleObject(ov.hEvent, slice) == WAIT_OBJECT_0) {
        if (!calls_.GetOverlappedResult(transfers_handle_, ov, moved, FALSE) &&
            calls_.GetLastError() == ERROR_IO_INCOMPLETE) {
          ::ResetEvent(ov.hEvent);
        }
      }
    }
  }
}

void SerialDevice::settle_transfers() {
  if (!any_outstanding()) return;
  // The records and buffers of a transfer belong to the port until it has
  // given the transfer back, cancelled or not; waiting here keeps a late
  // completion from landing in the next connection. A driver need not honour
  // the cancel, so the wait has a limit; closing the handle ends what it
  // kept, and a port that keeps a transfer even then has it for good.
  if (is_open()) calls_.CancelIoEx(handle_, nullptr);
  take_back(std::chrono::steady_clock::now() + kGiveBackWait);
}

void SerialDevice::close() {
  if (!is_open()) return;
  // Unsent bytes would otherwise go out after the port was let go, or hold
  // the close while CTS is off.
  calls_.PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  calls_.CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool SerialDevice::watch_modem_status(uint32_t mask) {
  if (calls_.SetCommMask(handle_, mask)) return true;
  error_ = static_cast<int>(calls_.GetLastError());
  return false;
}

bool SerialDevice::set_byte_reads() {
  // A read waits without limit for its first byte, then ends at its size or
  // 80 ms after the last byte; a write has no time limit.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 80;
  if (calls_.SetCommTimeouts(handle_, timeouts)) return true;
  error_ = static_cast<int>(calls_.GetLastError());
  return false;
}

ApplyResult SerialDevice::apply(const LineSettings& s) {
  if (s.speed <= 0 || s.byte_size < 5 || s.byte_size > 8) {
    error_ = ERROR_INVALID_PARAMETER;
    return ApplyResult::Refused;
  }
  DCB dcb{};
  if (settings_made_) {
    dcb.DCBlength = sizeof(DCB);
    if (!calls_.GetCommState(handle_, dcb)) {
      error_ = static_cast<int>(calls_.GetLastError());
      return ApplyResult::Refused;
    }
    ChangeLine(dcb, s);
  } else {
    dcb = OpeningDcb(s);
  }
  if (!calls_.SetCommState(handle_, dcb)) {
    const DWORD error = calls_.GetLastError();
    error_ = static_cast<int>(error);
    // A PC's own 16550 port has no divisor for 31250 Bd and refuses the DCB
    // as a whole with ERROR_INVALID_PARAMETER.
    return error == ERROR_INVALID_PARAMETER && !IsStandardSpeed(s.speed)
               ? ApplyResult::SpeedRefused
               : ApplyResult::Refused;
  }
  settings_made_ = true;
  // Some old drivers take a speed they cannot make and run at the nearest
  // one they can, which they show in the DCB they give back.
  DCB made{};
  made.DCBlength = sizeof(DCB);
  line_speed_ = calls_.GetCommState(handle_, made) ? static_cast<int32_t>(made.BaudRate) : s.speed;
  if (!SpeedWithinTolerance(line_speed_.load(), s.speed)) {
    error_ = 0;
    return ApplyResult::SpeedRounded;
  }
  // The RTS converter changes its speed with the RTS line: set the line
  // itself now, rather than leave it to when the driver applies the DCB. The
  // DCB has set both lines already where the driver follows it, so a driver
  // that refuses the escape (a virtual port, Wine's on a pseudo-terminal, or
  // one that knows no such call) still carries data: the port is not refused
  // for it, and the engine's owner learns it from the result.
  bool linesSet = true;
  for (DWORD function : {s.dtr_on ? DWORD{SETDTR} : DWORD{CLRDTR},
                         s.rts_on ? DWORD{SETRTS} : DWORD{CLRRTS}}) {
    if (!calls_.EscapeCommFunction(handle_, function)) linesSet = false;
  }
  error_ = 0;
  return linesSet ? ApplyResult::Applied : ApplyResult::NoModemLines;
}

bool SerialDevice::modem_status(ModemStatus& status) {
  DWORD lines = 0;
  if (!calls_.GetCommModemStatus(handle_, lines)) return false;
  status.ring = (lines & MS_RING_ON) != 0;
  status.carrier = (lines & MS_RLSD_ON) != 0;
  return true;
}

int SerialDevice::output_queue() {
  DWORD errors = 0;
  COMSTAT status{};
  if (!calls_.ClearCommError(handle_, errors, status)) return -1;
  return static_cast<int>(status.cbOutQue);
}

bool SerialDevice::start_read(uint8_t* into, uint32_t size, void* done) {
  OVERLAPPED& ov = records_->overlapped[Read];
  ov = OVERLAPPED{};
  ov.hEvent = done;
  records_->outstanding[Read] = true;
  if (calls_.ReadFile(handle_, into, size, ov) || calls_.GetLastError() == ERROR_IO_PENDING) {
    return true;
  }
  records_->outstanding[Read] = false;
  return false;
}

bool SerialDevice::start_write(const uint8_t* from, uint32_t length, void* done) {
  OVERLAPPED& ov = records_->overlapped[Write];
  ov = OVERLAPPED{};
  ov.hEvent = done;
  records_->outstanding[Write] = true;
  if (calls_.WriteFile(handle_, from, length, ov) || calls_.GetLastError() == ERROR_IO_PENDING) {
    return true;
  }
  records_->outstanding[Write] = false;
  return false;
}

bool SerialDevice::start_status_wait(void* done) {
  OVERLAPPED& ov = records_->overlapped[Status];
  ov = OVERLAPPED{};
  ov.hEvent = done;
  records_->event_mask = 0;
  records_->outstanding[Status] = true;
  if (calls_.WaitCommEvent(handle_, records_->event_mask, ov) ||
      calls_.GetLastError() == ERROR_IO_PENDING) {
    return true;
  }
  records_->outstanding[Status] = false;
  return false;
}

SerialDevice::Outcome SerialDevice::finish(Transfer which, uint32_t& moved) {
  moved = 0;
  if (!records_->outstanding[which]) return Outcome::Failed;
  DWORD count = 0;
  const BOOL ok = calls_.GetOverlappedResult(handle_, records_->overlapped[which], count, FALSE);
  const DWORD error = ok ? 0 : calls_.GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return Outcome::Pending;
  records_->outstanding[which] = false;
  moved = which == Status ? records_->event_mask : count;
  if (ok) return Outcome::Done;
  return error == ERROR_OPERATION_ABORTED ? Outcome::Aborted : Outcome::Failed;
}

}  // namespace telvano
