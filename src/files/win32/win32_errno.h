#pragma once

namespace telvano {

// The errno that stands for a Win32 error code, so that a file's failure
// has one shape (FileResult) and one text on both systems. Codes without a
// closer match are EIO.
int ErrnoFromWin32(unsigned long code);

}  // namespace telvano
