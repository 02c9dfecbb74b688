#include "transfer/write_check.h"

#include "sysex/sysex_summary.h"

namespace telvano {

std::optional<std::string> WriteDoubt(const uint8_t* data, std::size_t length) {
  const SysexSummary s = SummarizeSysex(data, length);
  std::string reasons;
  if (!s.startsWithF0) reasons += "The data does not begin with F0, the start of a SysEx block.\n";
  if (!s.hasF7) reasons += "The data holds no F7, the end of a SysEx block.\n";
  // A block without its F7 (the data ends inside it, or a new F0 comes
  // first) is most likely a file cut off or damaged.
  if (s.cutShortCount == 1) {
    reasons += "Block " + std::to_string(s.cutShort[0]) + " is cut short (no F7 at its end).\n";
  } else if (s.cutShortCount > 1) {
    reasons += std::to_string(s.cutShortCount) +
               " blocks are cut short (no F7 at their end), the first is block " +
               std::to_string(s.cutShort[0]) + ".\n";
  }
  if (s.wrongCount == 1) {
    reasons += "Block " + std::to_string(s.wrong[0]) + " has a wrong checksum.\n";
  } else if (s.wrongCount > 1) {
    reasons += std::to_string(s.wrongCount) + " blocks have a wrong checksum, the first is block " +
               std::to_string(s.wrong[0]) + ".\n";
  }
  if (reasons.empty()) return std::nullopt;
  return reasons + "Write it to the synthesizer's memory all the same?";
}

}  // namespace telvano
