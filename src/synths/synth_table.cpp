/*
 * Holds the instrument entries and looks them up by name, by a dump's size and first bytes, or by
 * identity code. The lookups return pointers into the table's own entries, in table order, and not
 * copies.
 */
#include "synths/synth_table.h"

#include <algorithm>

namespace telvano {

namespace {

// Drops spaces, tabs and hyphens and lowers A to Z: "TX-81Z" gives "tx81z". Stored keys and
// aliases are compared as they are, so they must already have this form.
std::string KeyOf(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '\t') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

}  // namespace

void SynthTable::add(SynthEntry entry) {
  for (SynthEntry& known : entries_) {
    if (known.key == entry.key) {
      // A later entry with the same key replaces the earlier one whole and keeps its place in the
      // order.
      known = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

const SynthEntry* SynthTable::find(std::string_view name) const {
  const std::string key = KeyOf(name);
  for (const SynthEntry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  // Aliases come second, so an alias cannot hide another entry's key.
  for (const SynthEntry& entry : entries_) {
    if (std::ranges::find(entry.aliases, key) != entry.aliases.end()) return &entry;
  }
  return nullptr;
}

std::vector<const SynthEntry*> SynthTable::matchingDump(const uint8_t* data, std::size_t length) const {
  std::vector<const SynthEntry*> found;
  for (const SynthEntry& entry : entries_) {
    const bool sized = std::ranges::find(entry.sizes, static_cast<long>(length)) != entry.sizes.end();
    if (sized && entry.header.matchesStartOf(data, length)) found.push_back(&entry);
  }
  return found;
}

std::vector<const SynthEntry*> SynthTable::withIdentity(std::span<const uint8_t> code) const {
  std::vector<const SynthEntry*> found;
  for (const SynthEntry& entry : entries_) {
    for (const auto& identity : entry.identities) {
      if (std::ranges::equal(identity, code)) {
        found.push_back(&entry);
        // Lists an entry once even if several of its identities match.
        break;
      }
    }
  }
  return found;
}

}  // namespace telvano
