#pragma once

#include "files/preferences_file.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_options.h"
#include "commands/window_ops.h"

namespace telvano {

// What the main window keeps in preferences.ini besides the dialogs' folder:
// the pause after each block of a write, and the text last sent with
// "Send test" (a request for a synthesizer's dump is typed once, not on
// every start).
inline constexpr const char* kPauseAfterBlockKey = "pause-after-block-ms";
inline constexpr const char* kTestTextKey = "test-text";
// The write's pace inside a block and whether it is verified.
inline constexpr const char* kChunkBytesKey = "chunk-bytes";
inline constexpr const char* kChunkDelayKey = "chunk-delay-ms";
inline constexpr const char* kVerifyAfterWriteKey = "verify-after-write";

// Start-up, after the settings file: the stored pause (0 when missing or
// unreadable, held to 0..kMaxPauseAfterBlockMs) goes into the options and
// SpinEdit_Pause, the stored text into Edit_Data, the chunk size and delay
// into the options (the defaults when missing), "verify after write" into
// the options and CheckBox3.
void RestoreWindowPreferences(const PreferencesFile& file, WindowOps& window,
                              TransferOptions& options);

// After SpinEdit_Pause changed the option: stores it, unless the file holds
// it already. The file's result: a failure is for the window to say.
FileResult StorePauseAfterBlock(PreferencesFile& file, const TransferOptions& options);
// After "write pace..." or "verify after write" changed the options.
FileResult StoreWritePace(PreferencesFile& file, const TransferOptions& options);
FileResult StoreVerifyAfterWrite(PreferencesFile& file, const TransferOptions& options);

// "Send test", keeping the field's text in the file once it went out (the
// empty text too, when the chord played). The file's result, as above.
FileResult SendTestKeepingText(TransferContext& ctx, WindowOps& window, PreferencesFile* file);

}  // namespace telvano
