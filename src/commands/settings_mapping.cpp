#include "commands/settings_mapping.h"

void ReadSettings(SettingsFile& file, WindowOps& window, TransferState& state) {
  const std::optional<Settings> settings = file.read();
  if (!settings) return;
  window.setItemIndex(Control::RadioGroup1, settings->rtsHandshake ? 1 : 0);
  window.setChecked(Control::CheckBox1, settings->virtualCom);
  window.setChecked(Control::CheckBox2, settings->multiBlocks);
  state.PortName = settings->portName;
}

Settings SettingsFromWindow(WindowOps& window) {
  Settings settings;
  settings.rtsHandshake = window.itemIndex(Control::RadioGroup1) == 1;
  settings.virtualCom = window.isChecked(Control::CheckBox1);
  settings.multiBlocks = window.isChecked(Control::CheckBox2);
  // Kept whole even when it is too long to open: the open command says so,
  // and cutting it here would quietly turn it into another name.
  settings.portName = window.text(Control::ComboBox1);
  return settings;
}

bool WriteSettings(SettingsFile& file, WindowOps& window) {
  if (!file.write(SettingsFromWindow(window))) return false;
  window.processPendingWork();
  return true;
}
