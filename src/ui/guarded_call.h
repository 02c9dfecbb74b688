#pragma once

#include <functional>

namespace telvano {

// Runs an event handler as the message loop should: an exception that escapes
// it is shown in a message box (caption "TELVANO") and the loop goes on. Qt
// itself must never see an exception leave a slot.
void RunGuarded(const std::function<void()>& handler);

// Shows an exception's message; also used for a failed start-up.
void ShowException(const char* message);

}  // namespace telvano
