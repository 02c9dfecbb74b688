/*
 * Joins text and newline before locking, then holds the lock across both write and flush.
 */
#include "line_output.h"

#include <cstdio>
#include <string>

namespace telvano::synth_sim {

void LineOutput::line(std::string_view text) {
  std::string whole(text);
  whole += '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

}  // namespace telvano::synth_sim
