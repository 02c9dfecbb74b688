#pragma once

#include <mutex>
#include <string_view>

namespace telvano::synth_sim {

// Report lines on stdout, shared by the receiving loop and the dump sender.
// Each line is written whole and flushed at once, since a test or a script
// reads them as they come.
class LineOutput {
 public:
  void line(std::string_view text);

 private:
  std::mutex mutex_;
};

}  // namespace telvano::synth_sim
