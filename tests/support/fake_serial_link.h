#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/serial_link.h"

namespace telvano {

// A serial engine without a port, for the transfer tests. It records every
// block it accepts and every line change, each with the time of a virtual
// clock that the test advances (usually from the sleeps it records), and
// keeps the engine's rule of one block in flight: a block offered while the
// previous one has not been completed by the test is dropped and counted.
class FakeSerialLink : public SerialLink {
 public:
  struct Block {
    std::vector<uint8_t> bytes;
    long atMs;
  };
  struct LineChange {
    int32_t speed;
    bool rts;
    bool cts;
    long atMs;
  };
  struct OpenCall {
    std::string name;  // "<null>" when no name was given
    int32_t speed, parity;
    uint8_t byteSize;
    bool modemEvents;
  };

  void set_handler(SerialEventHandler h) override { handler = std::move(h); }
  void set_receive_size(int32_t size) override { receiveSize = size > kMaxReadBytes ? kMaxReadBytes : size; }
  uint32_t open_port(const char* name, int32_t speed, int32_t parity, uint8_t byteSize,
                     bool modemEvents) override {
    openCalls.push_back({name ? name : "<null>", speed, parity, byteSize, modemEvents});
    return openResult;
  }
  void close_port() override { ++closeCalls; }
  OpenFailure last_open_failure() const override { return openFailure; }
  bool set_line(int32_t speed, bool rtsOn, bool cts) override {
    lines.push_back({speed, rtsOn, cts, nowMs});
    return setLineResult;
  }
  int32_t receive_count() override { return static_cast<int32_t>(received.size()); }
  const uint8_t* receive_data() override { return received.data(); }
  void receive_done() override { ++receiveDoneCalls; }
  bool send_block(const uint8_t* data, int32_t length) override {
    if (writePending || length >= 256 || data == nullptr) {
      ++droppedBlocks;
      return false;
    }
    writePending = true;
    blocks.push_back({std::vector<uint8_t>(data, data + length), nowMs});
    return true;
  }

  // The test plays the engine's worker: the block has left, SendDone follows.
  void completeSend() { writePending = false; }

  // Every accepted byte, in order.
  std::vector<uint8_t> allBytes() const {
    std::vector<uint8_t> out;
    for (const auto& b : blocks) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return out;
  }

  SerialEventHandler handler;
  int32_t receiveSize = 1;
  uint32_t openResult = 0;
  OpenFailure openFailure;  // what last_open_failure() reports
  bool setLineResult = true;
  std::vector<OpenCall> openCalls;
  int closeCalls = 0;
  std::vector<LineChange> lines;
  std::vector<uint8_t> received;  // what receive_data()/receive_count() give
  int receiveDoneCalls = 0;
  bool writePending = false;
  std::vector<Block> blocks;
  int droppedBlocks = 0;
  long nowMs = 0;  // the virtual clock
};

}  // namespace telvano
