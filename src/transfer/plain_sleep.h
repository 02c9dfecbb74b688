#pragma once

#include <chrono>
#include <thread>

namespace telvano {

// The pauses of the line switching: a plain sleep of whichever thread runs
// them (the UI thread before a write, the worker after it).
inline void PlainSleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace telvano
