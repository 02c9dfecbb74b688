#pragma once

#include <functional>

#include "transfer/transfer_context.h"

namespace telvano {

// "Exit" (Button4): asks first when an unsaved dump would be lost (No keeps
// the tool running: returns false), ends a sounding chord with its Note Off,
// stores the settings, closes an open port and waits until the engine has
// reported Closed (serving the window meanwhile, so that the report can be
// handed over), pauses 100 ms and closes the window.
// writeSettings stores the settings file; closeWindow ends the program.
bool Button4Click(TransferContext& ctx, const std::function<void()>& writeSettings,
                  const std::function<void()>& closeWindow);

// The window is closing in any other way (its close box, the system menu):
// a sounding chord gets its Note Off, the engine is stopped and its Closed
// report waited for, so no report can reach a window that is gone. Gives up
// after limitMs; returns whether the engine has reported Closed.
bool StopLinkBeforeClose(TransferContext& ctx, int limitMs);

inline constexpr int kExitPauseMs = 100;
inline constexpr int kCloseBoxWaitLimitMs = 5000;

}  // namespace telvano
