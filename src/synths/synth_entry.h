#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "synths/byte_pattern.h"

namespace telvano {

// How much a fact of the table can be trusted: checked (two sources agree,
// or one and a measured file), resting on one source, or partly (one source,
// or worked out from a layout).
enum class Confidence { Checked, OneSource, Partly };

// How slowly an instrument must be fed when its dump is written back.
struct SynthPace {
  int pauseAfterBlockMs = 0;  // after each SysEx block has left
  int chunkBytes = 0;         // 0: the tool's own chunk size
  int chunkDelayMs = 0;       // after each chunk has left
};

// One instrument, and one kind of dump of it, as the table knows it.
struct SynthEntry {
  std::string key;  // lowercase letters and digits: "tx81z"
  std::vector<std::string> aliases;
  std::string maker;  // "Yamaha"
  std::string model;  // "TX81Z"
  std::string holds;  // "32-voice bank (VMEM)"
  // The message(s) that ask for the dump; none for an instrument whose dump
  // is started on its panel.
  std::optional<BytePattern> request;
  std::string panel;  // how to start that dump, when known
  int blocks = 1;     // SysEx messages in the answer
  // The answer's size in bytes; the first is the one to expect, the others
  // are met in files too.
  std::vector<long> sizes;
  BytePattern header;  // what the answer begins with
  SynthPace pace;
  // Maker ID, family and model as they stand in an Identity Reply.
  std::vector<std::vector<uint8_t>> identities;
  std::string source;
  Confidence confidence = Confidence::Partly;
  std::string note;
  // Where the entry was read: the built-in table or the user's file, and
  // the line of its [key].
  std::string origin;
  int line = 0;

  // "Yamaha DX7 32-voice bank"
  std::string name() const { return maker + " " + model + " " + holds; }
  long expectedBytes() const { return sizes.empty() ? 0 : sizes.front(); }
};

// "checked", "one-source", "partly": the table's words.
const char* ConfidenceWord(Confidence confidence);

// The lowest and highest channel the command line takes.
inline constexpr int kLowestChannel = 1;
inline constexpr int kHighestChannel = 16;

// The bytes that ask `entry` for its dump on a channel of 1 to 16, Roland
// checksums filled in; empty for an instrument that takes no request.
std::vector<uint8_t> SynthRequestBytes(const SynthEntry& entry, int channel);

// What --channel sets in the entry's messages: "MIDI channel", "device
// number" or "nothing" (the messages carry no channel).
const char* ChannelMeaning(const SynthEntry& entry);

}  // namespace telvano
