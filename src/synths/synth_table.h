#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "synths/synth_entry.h"

namespace telvano {

// The instruments the tool knows: the built-in table, then the user's own
// entries, each replacing a built-in one of the same key.
class SynthTable {
 public:
  // Appends the entry, or puts it in the place of the one with its key.
  void add(SynthEntry entry);
  const std::vector<SynthEntry>& entries() const { return entries_; }

  // By key, else by alias; case, blanks and hyphens do not matter ("TX-81Z"
  // finds tx81z). nullptr when none is called so.
  const SynthEntry* find(std::string_view name) const;

  // The entries whose answer these bytes are: they begin with its header
  // and have one of its sizes. In the table's order.
  std::vector<const SynthEntry*> matchingDump(const uint8_t* data, std::size_t length) const;

  // The entries that give this code (maker ID, family, model as in an
  // Identity Reply).
  std::vector<const SynthEntry*> withIdentity(std::span<const uint8_t> code) const;

 private:
  std::vector<SynthEntry> entries_;
};

// The table built into the program (data/synths.txt), as text.
std::string_view BuiltInSynthTableText();
// Its name in the problems it might have: "built-in synths.txt".
inline constexpr const char* kBuiltInSynthOrigin = "built-in synths.txt";

}  // namespace telvano
