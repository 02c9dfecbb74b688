#include "commands/settings_mapping.h"

#include "commands/option_controls.h"

namespace telvano {

Settings SettingsFromOptions(const TransferOptions& options) {
  Settings settings;
  settings.converter = options.converter;
  settings.rs232Handshake = options.rs232Handshake;
  settings.multiBlocks = options.multiBlocks;
  // Kept whole even when it is too long to open: the open command says so,
  // and cutting it here would quietly turn it into another name.
  settings.portName = options.portName;
  return settings;
}

void ApplySettings(const Settings& settings, TransferOptions& options) {
  options.converter = settings.converter;
  options.rs232Handshake = settings.rs232Handshake;
  options.multiBlocks = settings.multiBlocks;
  options.portName = settings.portName;
}

void ReadSettings(SettingsFile& file, WindowOps& window, TransferOptions& options) {
  const std::optional<Settings> settings = file.read();
  if (!settings) return;
  ApplySettings(*settings, options);
  ShowOptions(window, options);
}

bool WriteSettings(SettingsFile& file, WindowOps& window, const TransferOptions& options) {
  if (!file.write(SettingsFromOptions(options)).ok()) return false;
  window.processPendingWork();
  return true;
}

}  // namespace telvano
