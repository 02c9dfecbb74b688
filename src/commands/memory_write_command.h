#pragma once

#include "transfer/transfer_context.h"
#include "transfer/write_verify.h"

namespace telvano {

// "Write to memory": sends the loaded data to the synthesizer (all of it
// with multi blocks, else up to the first F7), pausing after each block for
// TransferOptions::pauseAfterBlockMs. Data that is not sound SysEx is asked
// about first (Question::WriteDoubtfulData); No leaves everything as it was.
// While a test runs the write waits for its end. The write's end reaches the
// front end as TransferEvents::writeEnded. With `verify`, the synthesizer's
// memory is read back and compared afterwards (see write_verify.h), and the
// verdict reaches the front end as TransferEvents::verifyEnded.
void WriteToMemory(TransferContext& ctx, const VerifyRequest* verify = nullptr);

// Stops a running write after the chunk on the line (see
// WaitForBlockToLeave): no further chunk is offered, the line goes back to
// its receive settings, the log says how far it got, and the front end hears
// the outcome (WriteOutcome::End::Stopped). Does nothing when no write runs.
void StopWrite(TransferContext& ctx);

}  // namespace telvano
