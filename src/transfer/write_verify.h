#pragma once

#include <cstdint>
#include <vector>

#include "transfer/transfer_context.h"
#include "transfer/transfer_events.h"

namespace telvano {

// The check of a memory write (see VerifyRun): after the write's last block
// has left and the line has settled (the pause after each block, or
// kVerifySettleMs without one), `request` goes out and the answer is
// captured as a dump of as many blocks as were written, then compared block
// by block with what was written. The verdict is one line in the log (the
// differing blocks before it) and TransferEvents::verifyEnded. Afterwards the
// written data is loaded again, so that a failed check can be followed by
// another write without opening the file again; the answer is kept in
// TransferState::Verify.answer.

// What a check asks with, and the most silence it allows while the answer is
// awaited.
struct VerifyRequest {
  std::vector<uint8_t> request;
  int timeoutMs = 10000;
};

// The next write is to be checked.
void PlanVerify(TransferState& s, const VerifyRequest& verify);

// The planned check follows the write that starts now, of the first
// Write.total bytes of the buffer.
void VerifyWriteStarted(TransferState& s);
// The write ended without completing (stopped, refused, the port lost): no
// check follows.
void DropVerify(TransferState& s);
// The write has completed and its line is put back: the line settles, then
// the request goes out. True when a check follows (the commands then wait
// for its verdict).
bool VerifyWriteFinished(TransferContext& ctx);

// Every tick of the 100 ms timer: the settling before the request, then the
// silence allowed while the answer is awaited.
void VerifyTick(TransferContext& ctx);
bool VerifyCountdownRunning(const TransferState& s);

// A capture has ended: when it was the check's, compares its answer, reports
// the verdict and returns true (the capture is then no dump of the user's).
bool ConcludeVerifyCapture(TransferContext& ctx, DumpOutcome::End end);

// The port's reset: a check under way is abandoned, and said to be.
void AbandonVerify(TransferContext& ctx);

inline constexpr int kVerifySettleMs = 500;
inline constexpr const char* kVerifyAsking =
    " Verifying: the synthesizer is asked for what it now holds ";

}  // namespace telvano
