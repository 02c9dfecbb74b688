#pragma once

#include "transfer/transfer_context.h"

namespace telvano {

// "Memory dump": arms the capture of a bulk dump, which empties the buffer
// (an unsaved dump is asked about first). True when the capture is armed.
// From then on the received bytes are the dump's (see dump_capture.h), and
// its end reaches the front end as TransferEvents::dumpEnded.
bool ArmDump(TransferContext& ctx);

// Ends an armed capture before its end came (the front end stops waiting):
// its complete blocks are kept, as when the link is lost, and the end is
// reported as cut short. Does nothing when no capture runs.
void CutDumpShort(TransferContext& ctx);

}  // namespace telvano
