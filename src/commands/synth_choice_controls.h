#pragma once

#include <string>
#include <vector>

#include "synths/synth_entry.h"
#include "synths/synth_table.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_options.h"
#include "commands/window_ops.h"

namespace telvano {

// ComboBox2, the synthesizer the window works with. Its first item, "any",
// is the tool as it always was: the user types the request and sets the
// pace. The others are the instruments of the table, by key, in its order.
inline constexpr const char* kAnySynth = "any";
// The channel of the request put into Edit_Data; the user edits it there
// for another (the entry's tip says which byte carries it).
inline constexpr int kWindowSynthChannel = 1;

// Start-up: the list, with "any" chosen.
void FillSynthChoice(WindowOps& window, const SynthTable& table);

// ComboBox2 changed. An instrument puts its request for channel 1 into
// Edit_Data (the field is emptied for one whose dump is started on its
// panel), its pause into SpinEdit_Pause (whose handler runs), its chunk size
// and delay into the options, and its blocks into the options as the
// expected blocks of a dump; more than one block ticks CheckBox2. A log line
// says what was set. "any" forgets the expected blocks and keeps the rest
// as it stands. The window keeps what it returns: the instrument that
// "Memory dump" asks, and whether the chunk figures changed (for the
// preferences).
struct SynthChosen {
  const SynthEntry* entry = nullptr;  // nullptr: "any"
  bool chunkPaceChanged = false;
};
SynthChosen ComboBox2Change(WindowOps& window, TransferOptions& options, const SynthTable& table);

// "Memory dump" with an instrument chosen: the capture is armed, then the
// request in Edit_Data goes out as "Send test" would send it; for an
// instrument without a request, a line says how to start the dump on its
// panel. A field that holds no SysEx sends nothing and says so. True when
// the capture is armed.
bool ArmDumpOf(TransferContext& ctx, WindowOps& window, const SynthEntry& synth);

// What the choice set, for the log: where the request is (or how the dump
// is started), then the write's pace.
std::vector<std::string> SynthChosenLines(const SynthEntry& entry, const TransferOptions& options);
// " The Yamaha DX7 takes no request: start the dump on the instrument
// (...) "
std::string PanelDumpLine(const SynthEntry& entry);
inline constexpr const char* kNoRequestInTextBox =
    " No request sent: the text box holds no SysEx in hex (F0 ... F7) ";

}  // namespace telvano
