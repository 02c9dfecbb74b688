/*
 * Applies the receive line through the two-argument overload, then for VirtualCom alone disables
 * RadioGroup1 and relabels Label1.
 */
#include "transfer/converter_controls.h"

namespace telvano {

void ApplyReceiveLine(SerialLink& link, ConverterType type, WindowOps& window) {
  ApplyReceiveLine(link, type);
  if (type == ConverterType::VirtualCom) {
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, kLabelVirtualComOpen);
  }
}

}  // namespace telvano
