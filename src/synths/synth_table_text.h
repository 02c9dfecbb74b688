#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "synths/synth_entry.h"

namespace telvano {

// The entries a table text holds, and the lines it refused. A refused line
// is named with its number and skipped; an entry that lacks what it needs
// (maker, model, what it holds, request, blocks, bytes, header) is named by
// the line of its [key] and left out; the rest still loads.
struct SynthTableText {
  std::vector<SynthEntry> entries;
  std::vector<std::string> problems;  // "ORIGIN line N: why"
};

// The format (see data/synths.txt): "[key]" starts an entry, then one
// "field = value" a line; blank lines and lines starting with "#" are
// skipped. `origin` names the text in the problems and the entries.
SynthTableText ParseSynthTable(std::string_view text, const std::string& origin);

// A key or alias: lowercase letters and digits, at least one.
bool IsSynthKey(std::string_view word);

}  // namespace telvano
