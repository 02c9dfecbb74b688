/*
 * Turns the instrument table into a list, and a choice from that list into a request in the text
 * box, transfer options and control values. Only the position links list and table: "any" comes
 * first and the entries follow in table order. ArmDumpOf takes the request from the text box, not
 * from the entry, so what the user edited there is what goes out.
 */
#include "commands/synth_choice_controls.h"

#include <algorithm>
#include <cstddef>

#include "commands/dump_commands.h"
#include "commands/test_command.h"
#include "sysex/typed_messages.h"

namespace telvano {

namespace {

std::string ModelName(const SynthEntry& entry) { return entry.maker + " " + entry.model; }

// The tip of an item: what it is, what --channel would change, and where
// its facts come from.
std::string TipOf(const SynthEntry& entry) {
  std::string tip = entry.name();
  // The word "nothing" marks a request that no channel changes; the tip and SynthChosenLines both
  // test for exactly this text.
  const std::string channel = ChannelMeaning(entry);
  if (!entry.request) {
    tip += "\nNo request: the dump is started on the instrument";
    if (!entry.panel.empty()) tip += " (" + entry.panel + ")";
  } else if (channel != "nothing") {
    tip += "\nThe request names the " + channel + "; channel 1 is put in the text box";
  }
  tip += "\nSource: " + entry.source;
  return tip;
}

}  // namespace

// ComboBox2Change counts on "any" being item 0 and on no entry being skipped or sorted here.
void FillSynthChoice(WindowOps& window, const SynthTable& table) {
  std::vector<WindowOps::ChoiceItem> items{{kAnySynth, "No instrument: the request is typed in the text box"}};
  for (const SynthEntry& entry : table.entries()) items.push_back({entry.key, TipOf(entry)});
  window.setChoiceList(Control::ComboBox2, items);
}

std::string PanelDumpLine(const SynthEntry& entry) {
  return " The " + ModelName(entry) + " takes no request: start the dump on the instrument" +
         (entry.panel.empty() ? "" : " (" + entry.panel + ")") + " ";
}

// The pace is read from the options, not from the entry, so the options must be set first; the
// line then shows the figures after clamping.
std::vector<std::string> SynthChosenLines(const SynthEntry& entry, const TransferOptions& options) {
  std::vector<std::string> lines;
  if (!entry.request) {
    lines.push_back(" " + entry.name() + ": no request to send; " +
                    "at \"Memory dump\", start the dump on the instrument" +
                    (entry.panel.empty() ? "" : " (" + entry.panel + ")") + " ");
  } else {
    // A meaning of "channel" gives " for channel 1"; the 1 is written out and has to agree with
    // kWindowSynthChannel.
    const std::string channel = ChannelMeaning(entry);
    lines.push_back(" " + entry.name() + ": its request" +
                    (channel == "nothing" ? "" : " for " + channel + " 1") +
                    " is in the text box ");
  }
  lines.push_back(" Write pace: " + std::to_string(options.pauseAfterBlockMs) +
                  " ms after each block, chunks of up to " + std::to_string(options.chunkBytes) +
                  " bytes, " + std::to_string(options.chunkDelayMs) + " ms after each ");
  return lines;
}

SynthChosen ComboBox2Change(WindowOps& window, TransferOptions& options, const SynthTable& table) {
  const int index = window.itemIndex(Control::ComboBox2);
  const auto& entries = table.entries();
  // With three entries, 1 to 3 pass and 3 picks entries[2]; 0 and a negative index both count as
  // "any".
  if (index < 1 || static_cast<std::size_t>(index) > entries.size()) {
    // "any": a dump ends as the user's settings say.
    options.expectedDumpBlocks = 0;
    return {};
  }
  const SynthEntry& entry = entries[static_cast<std::size_t>(index - 1)];
  window.setText(Control::Edit_Data,
                 entry.request ? entry.request->hexForChannel(kWindowSynthChannel) : "");
  // The options follow at once; the controls then show them, and their
  // handlers find the options as they are.
  options.pauseAfterBlockMs = std::clamp(entry.pace.pauseAfterBlockMs, 0, kMaxPauseAfterBlockMs);
  window.setValue(Control::SpinEdit_Pause, options.pauseAfterBlockMs);
  // A chunk size of 0 or less in the entry means no limit of its own and becomes the largest chunk
  // allowed.
  const int chunkBytes = entry.pace.chunkBytes > 0
                             ? std::clamp(entry.pace.chunkBytes, 1, kMaxWriteChunkBytes)
                             : kMaxWriteChunkBytes;
  const int chunkDelayMs = std::clamp(entry.pace.chunkDelayMs, 0, kMaxChunkDelayMs);
  // Compared with the clamped figures and before the options are overwritten; afterwards the two
  // would always be equal.
  const bool changed = chunkBytes != options.chunkBytes || chunkDelayMs != options.chunkDelayMs;
  options.chunkBytes = chunkBytes;
  options.chunkDelayMs = chunkDelayMs;
  options.expectedDumpBlocks = entry.blocks;
  // Its answer comes in several blocks: it is captured whole.
  if (entry.blocks > 1) {
    // A single-block entry leaves the user's capture choice alone rather than clearing it.
    options.multiBlocks = true;
    window.setChecked(Control::CheckBox2, true);
  }
  for (const std::string& line : SynthChosenLines(entry, options)) window.appendLog(line);
  return {&entry, changed};
}

bool ArmDumpOf(TransferContext& ctx, WindowOps& window, const SynthEntry& synth) {
  // Arming comes before the request, so that the capture is already waiting when the answer
  // arrives.
  if (!ArmDump(ctx)) return false;
  if (!synth.request) {
    ctx.log(PanelDumpLine(synth));
    return true;
  }
  // As the user would after "Memory dump": the request in the field, sent
  // with "Send test" (edited there for another channel, say).
  const TypedMessages typed = ReadTypedMessages(window.text(Control::Edit_Data));
  // The capture stays armed here, so the user can correct the field and use "Send test".
  if (typed.kind != TypedMessages::Kind::SysEx) {
    ctx.log(kNoRequestInTextBox);
    return true;
  }
  // The outcome of the send is not passed on; true only says that the capture was armed.
  SendSysEx(ctx, typed.bytes);
  return true;
}

}  // namespace telvano
