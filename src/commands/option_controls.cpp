/*
 * Keeps the transfer options and the main window's controls in step, in both directions. Click
 * handlers read a control and write its option; ShowOptions sets controls from the options and
 * relies on the handlers this fires to update Label1. The converter lives in two fields:
 * rs232Handshake remembers the radio choice, while converter is the type in use.
 */
#include "commands/option_controls.h"

#include <algorithm>

#include "commands/converter_controls.h"

namespace telvano {

namespace {

void ShowHandshake(WindowOps& window, const TransferOptions& options) {
  window.setText(Control::Label1, ConverterRowOf(options.rs232Handshake).label);
}

}  // namespace

void RadioGroup1Click(WindowOps& window, TransferOptions& options) {
  const ConverterType chosen = ConverterRowOfRadioItem(window.itemIndex(Control::RadioGroup1)).type;
  options.rs232Handshake = chosen;
  // While CheckBox1's converter is in use the group only keeps its choice
  // (the window sets it so when it shows stored options).
  if (IsRadioGroupConverter(options.converter)) options.converter = chosen;
  ShowHandshake(window, options);
}

void CheckBox1Click(WindowOps& window, TransferOptions& options) {
  if (window.isChecked(Control::CheckBox1)) {
    options.converter = CheckBox1Converter().type;
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, CheckBox1Converter().label);
  } else {
    // The handshake outlives the tick: with RTS chosen, ticking and then clearing the box brings
    // RTS back.
    options.converter = options.rs232Handshake;
    window.setEnabled(Control::RadioGroup1, true);
    ShowHandshake(window, options);
  }
}

void CheckBox2Click(WindowOps& window, TransferOptions& options) {
  options.multiBlocks = window.isChecked(Control::CheckBox2);
}

void SpinEdit_PauseChange(WindowOps& window, TransferOptions& options) {
  options.pauseAfterBlockMs =
      std::clamp(window.value(Control::SpinEdit_Pause), 0, kMaxPauseAfterBlockMs);
}

void CheckBox3Click(WindowOps& window, TransferOptions& options) {
  options.verifyAfterWrite = window.isChecked(Control::CheckBox3);
}

bool Bt_PaceClick(WindowOps& window, TransferOptions& options) {
  const WindowOps::PaceChoice current{options.chunkBytes, options.chunkDelayMs};
  const std::optional<WindowOps::PaceChoice> chosen = window.chooseWritePace(current);
  if (!chosen) return false;
  const WindowOps::PaceChoice held{std::clamp(chosen->chunkBytes, 1, kMaxWriteChunkBytes),
                                   std::clamp(chosen->chunkDelayMs, 0, kMaxChunkDelayMs)};
  // Compared after clamping, so a chunk size of 0 entered over a current 1 is held to 1 and, with
  // the same delay, counts as unchanged.
  if (held == current) return false;
  options.chunkBytes = held.chunkBytes;
  options.chunkDelayMs = held.chunkDelayMs;
  return true;
}

void ShowOptions(WindowOps& window, const TransferOptions& options) {
  // Copies: a handler the window runs may write into the options it shows.
  const TransferOptions shown = options;
  // RadioGroup1 goes first because its handler writes the handshake's name into Label1; a ticked
  // CheckBox1 must overwrite that afterwards.
  window.setItemIndex(Control::RadioGroup1, RadioItemOf(shown.rs232Handshake));
  window.setChecked(Control::CheckBox1, !IsRadioGroupConverter(shown.converter));
  window.setChecked(Control::CheckBox2, shown.multiBlocks);
}

}  // namespace telvano
