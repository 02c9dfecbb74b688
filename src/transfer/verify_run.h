#pragma once

#include <cstdint>
#include <vector>

namespace telvano {

// A write that is checked afterwards: once its last block has left and the
// line has settled, the synthesizer is asked for its memory, the answer is
// captured as a dump into the transfer's buffer, and compared with what was
// written. The answer then moves here, and the written data goes back into
// the buffer, loaded as before the write.
struct VerifyRun {
  enum class Phase {
    None,
    Planned,    // asked for with a write that has not started yet
    AfterWrite, // the write runs; its bytes are kept in `written`
    Settling,   // the write is over; the line settles before the request
    Awaiting,   // the request went out; the capture takes the answer
  };
  Phase phase = Phase::None;
  // What asks the synthesizer for its memory (SysEx, F0 ... F7).
  std::vector<uint8_t> request;
  // The most silence while the answer is awaited, in 100 ms ticks.
  int32_t timeoutTicks = 0;
  std::vector<uint8_t> written;
  int32_t settleTicks = 0;
  int32_t silentTicks = 0;
  int32_t lastLength = 0;
  // The silence ran out while the answer was awaited.
  bool timedOut = false;
  // The last verification's answer, for a front end to keep.
  std::vector<uint8_t> answer;

  bool running() const { return phase != Phase::None; }
};

}  // namespace telvano
