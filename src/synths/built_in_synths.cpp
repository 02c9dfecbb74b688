#include "synths/synth_table.h"

// Made by the build from data/synths.txt (cmake/EmbedText.cmake).
#include "built_in_synths_text.h"

namespace telvano {

std::string_view BuiltInSynthTableText() {
  return {kBuiltInSynthsText, sizeof kBuiltInSynthsText - 1};
}

}  // namespace telvano
