#include "synths/synth_entry.h"

#include "sysex/typed_messages.h"

namespace telvano {

const char* ConfidenceWord(Confidence confidence) {
  switch (confidence) {
    case Confidence::Checked: return "checked";
    case Confidence::OneSource: return "one-source";
    case Confidence::Partly: return "partly";
  }
  return "partly";
}

std::vector<uint8_t> SynthRequestBytes(const SynthEntry& entry, int channel) {
  if (!entry.request) return {};
  // The same reading as typed SysEx, so a checksum is the one the dump check
  // finds correct. The table's reader refuses a request that does not read
  // as SysEx, so this never meets one.
  const TypedMessages typed = ReadTypedMessages(entry.request->hexForChannel(channel));
  if (typed.kind != TypedMessages::Kind::SysEx) return {};
  return typed.bytes;
}

const char* ChannelMeaning(const SynthEntry& entry) {
  const bool channel = entry.header.usesChannel() || (entry.request && entry.request->usesChannel());
  const bool device = entry.header.usesDevice() || (entry.request && entry.request->usesDevice());
  if (channel) return "MIDI channel";
  if (device) return "device number";
  return "nothing";
}

}  // namespace telvano
