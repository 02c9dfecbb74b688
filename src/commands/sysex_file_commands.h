#pragma once

#include "transfer/transfer_context.h"

namespace telvano {

// A SysEx file holds the raw bytes of a dump and nothing else: no header, no
// length, no checksum; every byte value is kept as it is.

// "SysEx file open": loads a file chosen by the user into DataBuffer and
// leaves only "SysEx file open" and "Write to memory" enabled, ready to send
// it. Needs an open port. A file longer than MaxDumpLength (the largest dump
// a capture can end with) is refused with an error box and empties the
// buffer. A file that reports a size of 0 (those of /proc) is read to its
// end and judged by what it holds. An empty file, or one that cannot be
// opened (no permission, a folder, a pipe, a device), is refused with a log
// line that says why; the data and the controls stay as they were.
void Bt_LoadClick(TransferContext& ctx);

// "SysEx file save": writes the DataLength bytes of DataBuffer to a file
// chosen by the user, then empties the buffer. If the user cancels, refuses
// to overwrite, or the file cannot be written, the dump stays in the buffer
// so that it can still be saved elsewhere; a failed save is logged with its
// reason and never damages a file that was already there. A path that is
// not a regular file (a device, a pipe, a folder, a loop of links) is
// refused, not replaced. A symbolic link is kept: the save writes where it
// points, after the overwrite question even when its file is not there yet.
void Button1Click(TransferContext& ctx);

}  // namespace telvano
