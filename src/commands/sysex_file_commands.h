#pragma once

#include <string>

#include "files/file_result.h"
#include "transfer/transfer_context.h"

namespace telvano {

// A SysEx file holds the raw bytes of a dump and nothing else: no header, no
// length, no checksum; every byte value is kept as it is.

// Loads the file into DataBuffer and leaves only "SysEx file open" and
// "Write to memory" enabled, ready to send it. A file longer than
// MaxDumpLength (the largest dump a capture can end with) is refused with an
// error and empties the buffer (FileCause::TooBig). A file that reports a
// size of 0 (those of /proc) is read to its end and judged by what it holds.
// An empty file, or one that cannot be opened (no permission, a folder, a
// pipe, a device), is refused with a log line that says why; the data and
// the controls stay as they were.
FileResult LoadSysExFile(TransferContext& ctx, const std::string& path);

// Whether there is a dump to save now; says why not in the log.
bool MaySaveDump(TransferContext& ctx);

// Writes the DataLength bytes of DataBuffer to the file, then empties the
// buffer. An existing file is replaced only when Question::ReplaceFile is
// answered Yes (FileCause::Exists otherwise). If the file cannot be written
// the dump stays in the buffer so that it can still be saved elsewhere; a
// failed save is logged with its reason and never damages a file that was
// already there. A path that is not a regular file (a device, a pipe, a
// folder, a loop of links) is refused, not replaced. A symbolic link is
// kept: the save writes where it points, after the question even when its
// file is not there yet.
FileResult SaveDump(TransferContext& ctx, const std::string& path);

}  // namespace telvano
