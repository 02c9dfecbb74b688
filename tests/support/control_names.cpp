/*
 * Maps a Control value to the spelling of its enumerator, so that recorded effects and failure
 * messages can be compared and read as plain text.
 */
#include "support/control_names.h"

namespace telvano {

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* ControlName(Control control) {
  switch (control) {
    case Control::Button_Open: return "Button_Open";
    case Control::Button_Send: return "Button_Send";
    case Control::Button1: return "Button1";
    case Control::Button2: return "Button2";
    case Control::Button3: return "Button3";
    case Control::Button4: return "Button4";
    case Control::Bt_Load: return "Bt_Load";
    case Control::Bt_Store: return "Bt_Store";
    case Control::CheckBox1: return "CheckBox1";
    case Control::CheckBox2: return "CheckBox2";
    case Control::RadioGroup1: return "RadioGroup1";
    case Control::ComboBox1: return "ComboBox1";
    case Control::Edit_Data: return "Edit_Data";
    case Control::Label1: return "Label1";
    case Control::Label4: return "Label4";
    case Control::Label9: return "Label9";
    case Control::Timer1: return "Timer1";
    case Control::SpinEdit_Pause: return "SpinEdit_Pause";
    case Control::Bt_Pace: return "Bt_Pace";
    case Control::CheckBox3: return "CheckBox3";
    case Control::ComboBox2: return "ComboBox2";
  }
  // A value without a case above ends here, so callers can append the result without checking for
  // null.
  return "?";
}

}  // namespace telvano
