#pragma once

#include <string>

#include "serial/converter_table.h"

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
  // The converter the line is driven for: the one field the opening, the
  // write, the settings file and the command line read.
  ConverterType converter = kDefaultConverter;
  // The RS-232 converter RadioGroup1 shows (a RadioGroup1Item row of the
  // table). While one of those is in use it is `converter` itself; while the
  // USB converter (CheckBox1) is, it keeps the RS-232 choice, since clearing
  // the box goes back to it and the settings file stores it meanwhile. Set
  // both through ChooseConverter unless the window's order of clicks
  // matters (option_controls).
  ConverterType rs232Handshake = kDefaultConverter;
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

  bool operator==(const TransferOptions&) const = default;
};

// Uses `type` from now on; an RS-232 type becomes the kept choice too.
inline void ChooseConverter(TransferOptions& options, ConverterType type) {
  options.converter = type;
  if (IsRadioGroupConverter(type)) options.rs232Handshake = type;
}

}  // namespace telvano
