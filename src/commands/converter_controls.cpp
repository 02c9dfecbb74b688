#include "commands/converter_controls.h"

namespace telvano {

void ShowOpenConverter(WindowOps& window, ConverterType type) {
  if (type == ConverterType::VirtualCom) {
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, kLabelVirtualComOpen);
  }
}

}  // namespace telvano
