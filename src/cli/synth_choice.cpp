/*
 * Loads the instrument table and looks names up in it for the command line, putting into words
 * whatever goes wrong on the way.
 */
#include "cli/synth_choice.h"

#include <vector>

#include "cli/port_session.h"
#include "commands/synth_table_loading.h"
#include "files/settings_file.h"

namespace telvano {

SynthTable LoadCliSynthTable() {
  std::vector<std::string> problems;
  SynthTable table = LoadSynthTable(UserConfigDirectory(), problems);
  // A problem does not end the load: each is said, and the table is returned all the same.
  for (const std::string& problem : problems) Say("instrument table: " + problem);
  return table;
}

const SynthEntry* ChosenSynth(const SynthTable& table, const std::string& name) {
  const SynthEntry* entry = table.find(name);
  if (!entry) Say("no instrument called '" + name + "': `telvano-cli synths` lists them");
  return entry;
}

std::string AnswerDescription(const SynthEntry& entry) {
  // Only a count of 1 takes the singular; 0 and 2 both read "blocks".
  const std::string blocks = entry.blocks == 1 ? "1 block" : std::to_string(entry.blocks) + " blocks";
  return entry.holds + " (" + std::to_string(entry.expectedBytes()) + " bytes in " + blocks + ")";
}

}  // namespace telvano
