#pragma once

#include <string>

#include "synths/synth_table.h"

namespace telvano {

// The instrument table as the command line sees it: built in, with the
// user's synths.txt from the settings folder. Its refused lines are said on
// standard error, and the rest is used.
SynthTable LoadCliSynthTable();

// The entry that --synth names; nullptr after saying that the table knows
// no such instrument.
const SynthEntry* ChosenSynth(const SynthTable& table, const std::string& name);

// "the Yamaha TX7" with what it asks for: "its 32-voice bank (4104 bytes in
// 1 block)".
std::string AnswerDescription(const SynthEntry& entry);

}  // namespace telvano
