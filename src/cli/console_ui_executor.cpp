#include "cli/console_ui_executor.h"

namespace telvano {

// The wake-up is made after the queue's lock is let go, so that the woken
// loop does not block on that lock at once.
ConsoleUiExecutor::ConsoleUiExecutor()
    : queue_([this] { wake_.notify(); }, HandOverQueue::WakeCall::AfterUnlock,
             [this] { wake_.clear(); }) {}

}  // namespace telvano
