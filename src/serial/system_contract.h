#pragma once

#include <concepts>
#include <cstdint>

#include "serial/line_settings.h"
#include "serial/worker_event_index.h"

namespace telvano {

// What the engine (Tserial_event, one code on every system) asks of the
// three classes each system gives in its own folders: the device
// (SerialDevice), the worker's events (WorkerEvents) and the transfers
// (PortTransfers). Each system's header checks its class against the concept
// here with a static_assert, so a system whose class drifts from what the
// engine calls fails to build at its own declaration, and a change to the
// engine's use is made here once for every system. Past this, each system
// shapes its classes as its calls need: the Linux transfers poll the
// device's descriptor, the Windows ones start overlapped transfers on it.

// The device: opened, set up and closed by the engine, which serialises
// close() and apply().
template <typename D>
concept SerialDeviceContract = requires(D& device, const D& held, const char* path, uint32_t mask,
                                        const LineSettings& settings, ModemStatus& status) {
  // False when the device cannot be had; last_error() says why.
  { device.open(path) } -> std::same_as<bool>;
  { device.close() } -> std::same_as<void>;
  // Bounded: the worker calls it before close() and after, without the lock.
  { device.settle_transfers() } -> std::same_as<void>;
  { held.is_open() } -> std::same_as<bool>;
  // The three configuration steps of an opening, each of which may be refused.
  { device.watch_modem_status(mask) } -> std::same_as<bool>;
  { device.set_byte_reads() } -> std::same_as<bool>;
  { device.apply(settings) } -> std::same_as<ApplyResult>;
  { device.modem_status(status) } -> std::same_as<bool>;
  // Bytes written that have not left the computer yet (-1: cannot tell); the
  // transfers of both systems hold a write's completion back on it.
  { device.output_queue() } -> std::same_as<int>;
  // The speed reported after apply() gave SpeedRounded.
  { held.line_speed() } -> std::same_as<int32_t>;
  // The system's error code (errno, GetLastError()) for OpenCauseOf.
  { held.last_error() } -> std::same_as<int>;
};

// The worker's seven events (worker_event_index.h): made with a wake-up
// channel the tests can make fail, signalled from any thread, marked by the
// worker itself, and reset by it and by open_port.
template <typename E>
concept WorkerEventsContract =
    std::derived_from<E, WorkerEventIndex> &&
    std::constructible_from<E, typename E::WakeChannelFactory> &&
    !std::copy_constructible<E> &&
    requires(E& events, const E& held, int index) {
      { E::kSystemChannel } -> std::convertible_to<typename E::WakeChannelFactory>;
      // What the transfers' wait returns when it failed: no event's index,
      // so the worker's loop ends on it as on a stop.
      { E::kWaitFailed } -> std::convertible_to<int>;
      requires E::kWaitFailed < 0 || E::kWaitFailed >= WorkerEventIndex::kCount;
      { held.exist() } -> std::same_as<bool>;
      { events.signal(index) } -> std::same_as<void>;
      { events.mark(index) } -> std::same_as<void>;
      { events.reset(index) } -> std::same_as<void>;
      { events.reset_all() } -> std::same_as<void>;
    };

// The transfers of a connection on the system's events and device: at most
// one read, one write and one status wait outstanding, and the worker's wait,
// which returns the next event's index or E::kWaitFailed.
template <typename T, typename E, typename D>
concept PortTransfersContract =
    WorkerEventsContract<E> && SerialDeviceContract<D> && std::constructible_from<T, E&> &&
    requires(T& transfers, const T& held, D& device, uint8_t* into, const uint8_t* from,
             int32_t size, uint32_t mask) {
      { transfers.begin(device) } -> std::same_as<void>;
      { transfers.start_read(into, size) } -> std::same_as<void>;
      { held.read_count() } -> std::same_as<int32_t>;
      { transfers.start_write(from, size) } -> std::same_as<void>;
      { transfers.start_status_wait(mask) } -> std::same_as<void>;
      { held.status_events() } -> std::same_as<uint32_t>;
      { transfers.next_event() } -> std::same_as<int>;
    };

}  // namespace telvano
