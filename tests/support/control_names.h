#pragma once

#include "commands/window_ops.h"

namespace telvano {

// The control's name as the window calls it ("Button_Open"), for the fake
// window's records and the tests' messages.
const char* ControlName(Control control);

}  // namespace telvano
