#pragma once

#include <string>

#include "serial/converter.h"

namespace telvano {

// The user's choices that steer a transfer, apart from the work in progress
// (TransferState). A front end sets them: the main window from its controls'
// click handlers, the settings file at start-up; the logic only reads them,
// so it runs the same whoever made the choice. Grow it here rather than let
// the logic look at a control.
inline constexpr int kMaxPauseAfterBlockMs = 5000;
// The pace inside a block, for instruments whose input buffer is smaller
// than the line brings: chunks of at most this many bytes, and a delay after
// each has left the line.
inline constexpr int kMaxWriteChunkBytes = 128;
inline constexpr int kMaxChunkDelayMs = 1000;

struct TransferOptions {
  // A dump may come in several blocks: its end is two seconds of silence,
  // not the first F7, and a write sends the whole data ("multi blocks").
  bool multiBlocks = false;
  // The USB converter at MIDI speed ("virtual  (USB)").
  bool virtualCom = false;
  // The handshake of the RS-232 converters: RTS, else CTS. It is kept while
  // the USB converter is chosen, since turning that off goes back to it and
  // the settings file stores both.
  bool rtsHandshake = false;
  // What the next opening uses, whole; the window's port box shows it.
  std::string portName;
  // A write waits this long after each block has left the line before it
  // starts the next one, for instruments that need time to store a block
  // (0 to kMaxPauseAfterBlockMs; 0 sends the blocks back to back).
  int pauseAfterBlockMs = 0;
  // A write's chunks hold at most this many bytes (1 to kMaxWriteChunkBytes)
  // and each is followed by this delay once it has left the line (0 to
  // kMaxChunkDelayMs). The defaults send every byte as fast as the line
  // takes it.
  int chunkBytes = kMaxWriteChunkBytes;
  int chunkDelayMs = 0;
  // The window's "verify after write": each write is followed by reading the
  // memory back with the request typed in Edit_Data, and comparing.
  bool verifyAfterWrite = false;
  // The blocks a multi-block dump is known to hold (an instrument of the
  // table answering its request); 0: not known. Once that many have ended,
  // a short quiet (kQuietAfterExpectedTicks) ends the dump instead of two
  // seconds; bytes that come before it are captured as always.
  int expectedDumpBlocks = 0;

  // The converter the line is driven for.
  ConverterType converter() const {
    if (virtualCom) return ConverterType::VirtualCom;
    return rtsHandshake ? ConverterType::RtsHandshake : ConverterType::CtsHandshake;
  }

  bool operator==(const TransferOptions&) const = default;
};

}  // namespace telvano
