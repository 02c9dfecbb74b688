#pragma once

#include "files/settings_file.h"
#include "transfer/transfer_options.h"
#include "commands/window_ops.h"

namespace telvano {

// The settings file holds the options between runs.
Settings SettingsFromOptions(const TransferOptions& options);
// Every option the file keeps is taken from it; the others stay as they are.
void ApplySettings(const Settings& settings, TransferOptions& options);

// Start-up, before the port list is built: reads the settings file and, when
// it holds settings, takes the options from it, then shows them: RadioGroup1,
// CheckBox1 and CheckBox2 are set (in that order; the window runs their click
// handlers). A missing or empty file leaves the window as it was designed and
// the options as they are.
void ReadSettings(SettingsFile& file, WindowOps& window, TransferOptions& options);

// "Exit", before the port is closed: stores the options (the converter and
// capture choices and the port name, kept whole even when it is too long to
// open). Nothing is reported either way; the window processes its pending
// work after a successful write. Returns whether the file was written.
bool WriteSettings(SettingsFile& file, WindowOps& window, const TransferOptions& options);

}  // namespace telvano
