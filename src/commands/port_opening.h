#pragma once

#include <string>

#include "transfer/transfer_context.h"

namespace telvano {

// What a close does with a dump that has not been saved.
enum class UnsavedDump {
  AskFirst,  // the user is asked (Question::DropUnsavedDump); No keeps the port open
  Drop,      // its keeper has kept it already
};

// "Open port" / "Close": opens the port when it is closed and closes it when
// it is open; every outcome ends with the port reset of the transfer, which
// drops whatever the buffer held, so an unsaved dump is asked about first. A
// chord that still sounds gets its Note Off before the close.
void OpenOrClosePort(TransferContext& ctx);
// The same, one way only. OpenPort returns whether the port is open; a
// failure has been said in the log.
bool OpenPort(TransferContext& ctx);
void ClosePort(TransferContext& ctx, UnsavedDump unsaved);

// The engine has reported Closed. When the user did not close the port (a
// hang-up, a device that went away) the window goes to the closed state the
// close command leaves, keeps what a running transfer had got, says that the
// connection was lost and beeps; the port can then be opened again.
void OnLinkClosed(TransferContext& ctx, bool userClosed);
std::string ConnectionLostLine(const std::string& portName);

// The line an opening logs for the RTS converter when the port did not take
// its line whole: the converter's speed follows the RTS line.
std::string RtsLineNotSetLine(const std::string& portName);

// Serves the UI thread until the last connection's Closed report has been
// handled (LinkClosed), sleeping a few milliseconds per turn so that waiting
// costs no processor. limitMs 0 waits for as long as it takes. Returns
// whether the report came.
bool WaitForLinkClosed(UiLoop& loop, const TransferState& state, int limitMs);

inline constexpr const char* kPortOpeningError = " Port opening error ! ";
// A worker that is still handing over its last reports needs the UI thread;
// an opening gives it this long before it goes ahead.
inline constexpr int kPreviousLinkGraceMs = 2000;
inline constexpr int kWaitTurnMs = 5;

}  // namespace telvano
