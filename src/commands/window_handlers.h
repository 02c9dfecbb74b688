#pragma once

#include "commands/window_ops.h"
#include "transfer/transfer_context.h"

namespace telvano {

// The main window's command handlers, by the names of its controls: each
// reads what the window holds (a dialog's file, the test text) and runs the
// command that does the work. Those that read the window are given the one
// they act on; the Qt window calls them, and the tests call them on a fake
// window.

// "Open port" / "Close": OpenOrClosePort.
void Button_OpenClick(TransferContext& ctx);
// "Memory dump": ArmDump (ArmDumpOf, with an instrument chosen in
// ComboBox2: see synth_choice_controls.h).
void Button2Click(TransferContext& ctx);
// "SysEx file open": refused while a test runs or without a port; then the
// open dialog, and LoadSysExFile with the file chosen.
void Bt_LoadClick(TransferContext& ctx, WindowOps& window);
// "SysEx file save": refused while a test runs or with nothing to save; then
// the save dialog, and SaveDump with the file chosen.
void Button1Click(TransferContext& ctx, WindowOps& window);
// "Write to memory": WriteToMemory; with "verify after write" ticked, with
// the SysEx request typed in Edit_Data for the check, or nothing written
// when the field holds none.
void Bt_StoreClick(TransferContext& ctx, WindowOps& window);
inline constexpr const char* kVerifyNeedsRequest =
    " Nothing written: verify after write needs the request for the data in the text box, "
    "SysEx in hex (F0 ... F7) ";
// How long the window's check waits in silence for the answer.
inline constexpr int kWindowVerifyTimeoutMs = 10000;
// "Send test": SendTest with the text of Edit_Data. True when it went out.
bool Button_SendClick(TransferContext& ctx, WindowOps& window);
// Timer1, every 100 ms while a countdown runs: TimerTick.
void Timer1Timer(TransferContext& ctx);

}  // namespace telvano
