#pragma once

#include "transfer/transfer_context.h"

// "Send test" (Button_Send): the text of Edit_Data as one block, or, with the
// field empty, a C major chord on channel 1 held for about two seconds.
void Button_SendClick(TransferContext& ctx);
