/*
 * Carries the converter table's choices over to the window once a port is open, leaving other
 * converters' controls untouched.
 */
#include "commands/converter_controls.h"

namespace telvano {

void ShowOpenConverter(WindowOps& window, ConverterType type) {
  const ConverterRow& row = ConverterRowOf(type);
  if (row.control == ConverterControl::CheckBox1) window.setEnabled(Control::RadioGroup1, false);
  if (row.openLabel != nullptr) window.setText(Control::Label1, row.openLabel);
}

}  // namespace telvano
