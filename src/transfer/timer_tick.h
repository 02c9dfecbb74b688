#pragma once

#include "transfer/transfer_context.h"

// The main window's 100 ms timer: ends a multi-block dump after 20 silent
// ticks and the settling time after an open after 3.
void Timer1Timer(TransferContext& ctx);
