#pragma once

#include "files/settings_file.h"
#include "transfer/transfer_state.h"
#include "transfer/window_ops.h"

// Start-up, before the port list is built: reads the settings file and, when
// it holds settings, sets RadioGroup1, CheckBox1 and CheckBox2 (in that order;
// the window runs their click handlers) and PortName. A missing or empty file
// leaves the window as it was designed and PortName as it is.
void ReadSettings(SettingsFile& file, WindowOps& window, TransferState& state);

// What "Exit" stores: the converter and capture choices and the text of
// ComboBox1.
Settings SettingsFromWindow(WindowOps& window);

// "Exit", before the port is closed: stores SettingsFromWindow. Nothing is
// reported either way; the window processes its pending work after a
// successful write. The transfer state is not touched. Returns whether the
// file was written.
bool WriteSettings(SettingsFile& file, WindowOps& window);
