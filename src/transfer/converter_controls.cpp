#include "transfer/converter_controls.h"

ConverterType SelectedConverterType(WindowOps& window) {
  if (window.isChecked(Control::CheckBox1)) return ConverterType::VirtualCom;
  if (window.itemIndex(Control::RadioGroup1) == 0) return ConverterType::CtsHandshake;
  return ConverterType::RtsHandshake;
}

void ApplyReceiveLine(SerialLink& link, ConverterType type, WindowOps& window) {
  ApplyReceiveLine(link, type);
  if (type == ConverterType::VirtualCom) {
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, kLabelVirtualComOpen);
  }
}
