#include "commands/window_preferences.h"

#include <optional>
#include <string>

#include "commands/window_handlers.h"

namespace telvano {

namespace {

int StoredPause(const PreferencesFile& file) {
  return file.intValue(kPauseAfterBlockKey, 0, 0, kMaxPauseAfterBlockMs);
}

}  // namespace

void RestoreWindowPreferences(const PreferencesFile& file, WindowOps& window,
                              TransferOptions& options) {
  options.pauseAfterBlockMs = StoredPause(file);
  window.setValue(Control::SpinEdit_Pause, options.pauseAfterBlockMs);
  if (const std::optional<std::string> text = file.value(kTestTextKey)) {
    window.setText(Control::Edit_Data, *text);
  }
  options.chunkBytes =
      file.intValue(kChunkBytesKey, kMaxWriteChunkBytes, 1, kMaxWriteChunkBytes);
  options.chunkDelayMs = file.intValue(kChunkDelayKey, 0, 0, kMaxChunkDelayMs);
  // The box starts unticked: only a stored tick changes it.
  if (file.intValue(kVerifyAfterWriteKey, 0, 0, 1) == 1) window.setChecked(Control::CheckBox3, true);
}

namespace {

// Writes the value unless the file holds it already: the start-up's own
// settings of the controls write nothing.
FileResult StoreIfChanged(PreferencesFile& file, const char* key, const std::string& value) {
  if (file.value(key) == value) return FileResult::Done();
  return file.setValue(key, value);
}

}  // namespace

FileResult StoreWritePace(PreferencesFile& file, const TransferOptions& options) {
  FileResult result = StoreIfChanged(file, kChunkBytesKey, std::to_string(options.chunkBytes));
  if (!result.ok()) return result;
  return StoreIfChanged(file, kChunkDelayKey, std::to_string(options.chunkDelayMs));
}

FileResult StoreVerifyAfterWrite(PreferencesFile& file, const TransferOptions& options) {
  return StoreIfChanged(file, kVerifyAfterWriteKey, options.verifyAfterWrite ? "1" : "0");
}

FileResult StorePauseAfterBlock(PreferencesFile& file, const TransferOptions& options) {
  if (StoredPause(file) == options.pauseAfterBlockMs && file.value(kPauseAfterBlockKey)) {
    return FileResult::Done();
  }
  return file.setValue(kPauseAfterBlockKey, std::to_string(options.pauseAfterBlockMs));
}

FileResult SendTestKeepingText(TransferContext& ctx, WindowOps& window, PreferencesFile* file) {
  // Read first: the field may be edited while the test serves the window.
  const std::string text = window.text(Control::Edit_Data);
  if (!Button_SendClick(ctx, window) || file == nullptr) return FileResult::Done();
  return file->setValue(kTestTextKey, text);
}

}  // namespace telvano
