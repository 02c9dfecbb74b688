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
}

FileResult StorePauseAfterBlock(PreferencesFile& file, const TransferOptions& options) {
  if (StoredPause(file) == options.pauseAfterBlockMs && file.value(kPauseAfterBlockKey)) {
    return FileResult::Done();
  }
  return file.setValue(kPauseAfterBlockKey, std::to_string(options.pauseAfterBlockMs));
}

FileResult SendTestKeepingText(TransferContext& ctx, PreferencesFile* file) {
  // Read first: the field may be edited while the test serves the window.
  const std::string text = ctx.window->text(Control::Edit_Data);
  if (!Button_SendClick(ctx) || file == nullptr) return FileResult::Done();
  return file->setValue(kTestTextKey, text);
}

}  // namespace telvano
