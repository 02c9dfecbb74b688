#include "serial/tserial_event.h"

#include <cstring>

#include "serial/system_serial_device.h"

namespace telvano {

namespace {
// The engine whose worker runs on this thread, if any: its handler's calls
// (receive_done above all, once a chunk) need no wake-up through the channel.
thread_local const Tserial_event* tls_worker_of = nullptr;
}  // namespace

Tserial_event::Tserial_event()
    : system_device(MakeSystemSerialDevice()), port(*system_device), transfers(events) {}

Tserial_event::Tserial_event(SerialDevice& device, WorkerEvents::WakeChannelFactory wake)
    : events(wake), port(device), transfers(events) {}

Tserial_event::~Tserial_event() {
  if (worker.joinable()) {
    if (!wait_worker_end(kDestroyWait)) {
      // The owner left the connection running (the window was closed without
      // closing the port) or its handler is stuck. Letting the thread go on
      // by itself would have it use this object after it is gone, so stop it
      // and wait for it for good; it ends at its next wait, after the handler
      // it may be in has returned.
      reports_muted.store(true);
      events.signal(WorkerEvents::Stop);
    }
    worker.join();
  }
  std::lock_guard lock(port_mutex);
  port.close();
}

void Tserial_event::set_handler(SerialEventHandler h) { handler = std::move(h); }

void Tserial_event::set_receive_size(int32_t size) {
  // A read of no bytes would complete at once, over and over.
  receive_size.store(size > kMaxReadBytes ? kMaxReadBytes : (size < 1 ? 1 : size));
}

bool Tserial_event::form_device_path(const char* portName) {
  const std::size_t length = std::strlen(portName);
  // Never cut a name to fit: a cut name could open some other device.
  if (length == 0 || length > kMaxPortNameLength) return false;
  std::strcpy(device_path, DevicePathPrefix(portName));
  std::strcat(device_path, portName);
  return true;
}

uint32_t Tserial_event::open_port(const char* portName, int32_t speed, int32_t parity,
                                  uint8_t byteSize, bool modemEvents) {
  // The engine's own connection still holds the port in the two early ways
  // out: to the user that is a port in use.
  open_failure = {OpenStep::Device, SystemErrorOf(OpenCause::InUse), OpenCause::InUse};
  if (worker.joinable()) {
    // From the handler the worker would wait for itself.
    if (worker.get_id() == std::this_thread::get_id()) return kCannotOpen;
    // Opening again ends the running connection, as closing the old port
    // would; but never two workers on one engine, so one that does not end
    // in time (stuck in its handler) makes the opening fail.
    events.signal(WorkerEvents::Stop);
    if (!wait_worker_end(kReopenWait)) {
      // Not another program: the user is told to wait for this one.
      open_failure = {OpenStep::Device, SystemErrorOf(OpenCause::StillClosing),
                      OpenCause::StillClosing};
      return kCannotOpen;
    }
    join_ended_worker();
  }
  {
    std::lock_guard lock(port_mutex);
    port.close();
  }
  // Requests and completions left from the last connection (a stop made after
  // its worker had ended by itself, a transfer cut off by the close) belong to
  // nothing now and would end or disturb the new connection.
  events.reset_all();
  // Cleared here rather than by the new worker: a block the owner offers
  // right after open_port returns must neither be refused for an old write
  // nor have its write_pending cleared under it.
  write_pending.store(false);
  transfers.begin(port);
  device_path[0] = '\0';

  uint32_t result = kOpenOk;
  open_failure = {};
  // Each failing step below records itself; the last one decides, as it
  // decides the result.
  auto failed = [this](OpenStep step, int error) {
    open_failure = {step, error, OpenCauseOf(error)};
  };
  auto failed_for = [this](OpenStep step, OpenCause cause) {
    open_failure = {step, SystemErrorOf(cause), cause};
  };
  if (portName == nullptr) {
    result = kNoPortName;
    failed_for(OpenStep::Name, OpenCause::NoPortName);
  } else if (!form_device_path(portName)) {
    result = kCannotOpen;
    failed_for(OpenStep::Name, portName[0] == '\0' ? OpenCause::NoSuchPort : OpenCause::BadName);
  } else {
    modem_events = modemEvents;
    LineSettings settings;
    settings.speed = speed;
    settings.parity = parity;
    settings.byte_size = byteSize;
    settings.rts_on = true;
    settings.dtr_on = true;
    settings.cts_flow = false;
    std::lock_guard lock(port_mutex);
    line = settings;
    if (!port.open(device_path)) {
      result = kCannotOpen;
      failed(OpenStep::Device, port.last_error());
    } else {
      // Each step is made whatever the earlier ones gave; the last failure
      // decides the result.
      if (!port.watch_modem_status(modemEvents ? kModemEventMask : 0)) {
        result = kMaskRefused;
        failed(OpenStep::Mask, port.last_error());
      }
      if (!port.set_byte_reads()) {
        result = kTimeoutsRefused;
        failed(OpenStep::Timeouts, port.last_error());
      }
      // A device without modem lines (a pseudo-terminal) still carries data.
      switch (port.apply(line)) {
        case ApplyResult::Refused:
          result = kSettingsRefused;
          failed(OpenStep::Settings, port.last_error());
          break;
        // A port at the wrong speed turns every byte into another: it is
        // refused as one that cannot make the speed, with both speeds said.
        case ApplyResult::SpeedRefused:
          result = kSettingsRefused;
          open_failure = {OpenStep::Settings, port.last_error(), OpenCause::SpeedNotSupported,
                          speed};
          break;
        case ApplyResult::SpeedRounded:
          result = kSettingsRefused;
          open_failure = {OpenStep::Settings, 0, OpenCause::SpeedRounded, speed,
                          port.line_speed()};
          break;
        case ApplyResult::Applied:
        case ApplyResult::NoModemLines:
          break;
      }
    }
  }
  if (!events.exist()) {
    result = kEventMissing;
    failed_for(OpenStep::Events, OpenCause::EventsMissing);
  }

  if (result != kOpenOk) {
    std::lock_guard lock(port_mutex);
    port.close();
    return result;
  }
  {
    std::lock_guard lock(end_mutex);
    worker_ended = false;
  }
  worker = std::thread([this] { worker_loop(); });
  return result;
}

void Tserial_event::close_port() {
  events.signal(WorkerEvents::Stop);
  if (!worker.joinable()) return;
  // Called from the handler: the worker ends once the handler has returned.
  if (worker.get_id() == std::this_thread::get_id()) return;
  // A worker that has not ended in time (its handler is still busy) ends by
  // itself at its next wait and reports Closed. It is kept, not detached, so
  // that the next open_port or the destructor can join it once it has ended.
  if (wait_worker_end(kCloseWait)) join_ended_worker();
}

bool Tserial_event::wait_worker_end(std::chrono::milliseconds limit) {
  std::unique_lock lock(end_mutex);
  return end_signal.wait_for(lock, limit, [this] { return worker_ended; });
}

void Tserial_event::join_ended_worker() {
  if (worker.joinable()) worker.join();
}

bool Tserial_event::set_line(int32_t speed, bool rtsOn, bool ctsFlowControl) {
  std::lock_guard lock(port_mutex);
  if (!port.is_open()) return false;
  line.speed = speed;
  line.rts_on = rtsOn;
  line.cts_flow = ctsFlowControl;
  return port.apply(line) == ApplyResult::Applied;
}

int32_t Tserial_event::receive_count() { return received.load(); }

const uint8_t* Tserial_event::receive_data() { return receive_buffer; }

void Tserial_event::receive_done() {
  if (tls_worker_of == this) {
    events.mark(WorkerEvents::ReadRequest);
  } else {
    events.signal(WorkerEvents::ReadRequest);
  }
}

bool Tserial_event::send_block(const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 0 || length >= 256) return false;
  // Test and set in one step, so two threads offering blocks at once cannot
  // both get through.
  bool idle = false;
  if (!write_pending.compare_exchange_strong(idle, true)) return false;
  std::memcpy(send_buffer, data, static_cast<std::size_t>(length));
  send_length = length;
  events.signal(WorkerEvents::WriteRequest);
  return true;
}

void Tserial_event::report(SerialEvent event) {
  if (handler && !reports_muted.load()) handler(*this, ToCode(event));
}

void Tserial_event::report_modem_status(uint32_t mask) {
  ModemStatus status;
  if (!port.modem_status(status)) status = ModemStatus{};
  if ((mask & kEventRing) && status.ring) report(SerialEvent::Ring);
  if (mask & kEventRlsd) report(status.carrier ? SerialEvent::CarrierOn : SerialEvent::CarrierOff);
}

void Tserial_event::worker_loop() {
  tls_worker_of = this;
  read_pending = false;
  status_pending = false;
  report(SerialEvent::Opened);
  events.mark(WorkerEvents::ReadRequest);
  if (modem_events) events.mark(WorkerEvents::StatusRequest);

  // Any index outside the seven (a failed wait, a lost line) ends the
  // connection, as a stop does.
  for (bool running = true; running;) {
    switch (transfers.next_event()) {
      case WorkerEvents::ReadDone:
        events.reset(WorkerEvents::ReadDone);
        received.store(transfers.read_count());
        read_pending = false;
        if (received.load() > 0) {
          report(SerialEvent::DataArrived);
        } else {
          // Nothing to hand over, so no receive_done will come to ask for
          // the next read: ask for it here, or reading would stop for good.
          events.mark(WorkerEvents::ReadRequest);
        }
        break;
      case WorkerEvents::ReadRequest:
        if (!read_pending) {
          read_pending = true;
          transfers.start_read(receive_buffer, receive_size.load());
        }
        break;
      case WorkerEvents::WriteDone:
        events.reset(WorkerEvents::WriteDone);
        write_pending.store(false);
        report(SerialEvent::SendDone);
        break;
      case WorkerEvents::WriteRequest:
        transfers.start_write(send_buffer, send_length);
        break;
      case WorkerEvents::StatusDone:
        events.reset(WorkerEvents::StatusDone);
        status_pending = false;
        report_modem_status(transfers.status_events());
        events.mark(WorkerEvents::StatusRequest);
        break;
      case WorkerEvents::StatusRequest:
        if (!status_pending && modem_events) {
          status_pending = true;
          transfers.start_status_wait(kModemEventMask);
        }
        break;
      default:  // Stop, or the wait failed
        running = false;
        break;
    }
  }

  // A driver may be slow to give back the transfers it is told to end, or
  // keep them until its handle is closed: the waits for them are bounded and
  // made without the lock, so that a line change on the owner's thread is
  // never held up behind them.
  port.settle_transfers();
  {
    std::lock_guard lock(port_mutex);
    port.close();
  }
  port.settle_transfers();
  report(SerialEvent::Closed);
  tls_worker_of = nullptr;
  {
    std::lock_guard lock(end_mutex);
    worker_ended = true;
  }
  end_signal.notify_all();
}

}  // namespace telvano
