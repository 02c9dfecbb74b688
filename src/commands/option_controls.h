#pragma once

#include "transfer/transfer_options.h"
#include "commands/window_ops.h"

namespace telvano {

// The main window's choice controls and the options they stand for. Each
// click handler copies its control's new state into the options at once and
// makes the window follow (Label1 names the converter); nothing else reads a
// control to learn a choice.

// RadioGroup1, the RS-232 handshake: its items are the table's RadioGroup1
// rows in order (CTS, RTS); an index that names none ("nothing chosen"
// included) is the last. Label1 names that handshake; the handler does not
// look at the virtual box (while that is ticked, RadioGroup1 is disabled),
// and while CheckBox1's converter is in use only the kept choice changes.
void RadioGroup1Click(WindowOps& window, TransferOptions& options);

// CheckBox1, "virtual  (USB)". Ticked, RadioGroup1 is disabled and Label1
// names the USB converter; cleared, RadioGroup1 is enabled again and Label1
// names the handshake kept in the options.
void CheckBox1Click(WindowOps& window, TransferOptions& options);

// CheckBox2, "multi blocks". Only the option changes.
void CheckBox2Click(WindowOps& window, TransferOptions& options);

// SpinEdit_Pause, "pause after each block": the pause a write makes after
// each block, held to 0..kMaxPauseAfterBlockMs. Only the option changes; a
// running write keeps the pause it started with.
void SpinEdit_PauseChange(WindowOps& window, TransferOptions& options);
// "verify after write" clicked: the option follows the box.
void CheckBox3Click(WindowOps& window, TransferOptions& options);
// "write pace...": the dialog, and its figures (held to their ranges) into
// the options. True when they changed.
bool Bt_PaceClick(WindowOps& window, TransferOptions& options);

// Sets RadioGroup1, CheckBox1 and CheckBox2 to the options, in that order.
// The window runs the click handler of each control whose state changes, as
// for a user's click, so Label1 follows and the options stay as they are.
void ShowOptions(WindowOps& window, const TransferOptions& options);

}  // namespace telvano
