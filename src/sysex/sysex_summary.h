#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysex/manufacturer_ids.h"

namespace telvano {

// What a run of bytes holds as SysEx: its blocks, their makers, the bytes
// around them, blocks cut short, and the checksums of the blocks whose format
// carries one (see sysex_checksums.h). Found in one pass over the bytes,
// without allocating, so a full dump is described the moment it ends.
struct SysexSummary {
  // Block numbers are listed up to this many; beyond it they are only counted.
  static constexpr int kListed = 10;
  // Distinct manufacturers kept, in the order they first appear.
  static constexpr int kMaxManufacturers = 8;

  long totalBytes = 0;
  int blocks = 0;          // every F0 starts one
  long outsideBytes = 0;   // bytes before, between and after the blocks
  bool startsWithF0 = false;
  bool hasF7 = false;

  ManufacturerId manufacturers[kMaxManufacturers];
  int manufacturerCount = 0;
  bool moreManufacturers = false;  // some did not fit

  // A block that a new F0 interrupted, or that the data ends inside.
  int cutShortCount = 0;
  int cutShort[kListed] = {};

  int checkedBlocks = 0;
  int wrongCount = 0;
  int wrong[kListed] = {};  // 1-based block numbers
};

SysexSummary SummarizeSysex(const uint8_t* data, std::size_t length);

// The log lines for a summary, in order: the totals, the bytes outside the
// blocks (only when there are some), each block cut short, then the checksum
// verdict (only when some block was checked).
std::vector<std::string> SummaryLines(const SysexSummary& summary);

// The part of the data that a write in single-block mode sends: up to and
// including the first F7, or everything when there is none.
std::size_t FirstBlockEnd(const uint8_t* data, std::size_t length);

}  // namespace telvano
