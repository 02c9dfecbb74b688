#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telvano {

// Two dumps compared block by block: what was written to a synthesizer and
// what it answered when asked for its memory afterwards, or two files. A
// block is what an F0 starts (as `check` counts them), numbered from 1.

struct BlockDifference {
  enum class Kind {
    Differs,         // the blocks differ past their device byte
    DeviceByteOnly,  // only the third byte (device or channel) differs: said, not counted
    Missing,         // the first dump has the block, the second has not
    Extra,           // the second dump has a block the first has not
  };
  Kind kind = Kind::Differs;
  int block = 0;  // 1-based
  // Differs: the first offset in the block (F0 at 0) where the two differ,
  // the device byte aside, and the byte each dump holds there; -1 where that
  // dump's block has ended before the offset.
  std::size_t offset = 0;
  int first = -1;
  int second = -1;
  // A Roland DT1 block: the address its data goes to, in hex ("02 01 00");
  // empty otherwise.
  std::string rolandAddress;
};

struct DumpComparison {
  int firstBlocks = 0;
  int secondBlocks = 0;
  std::vector<BlockDifference> differences;

  // The differences that make the dumps unequal: all but device bytes.
  int counted() const;
  bool equal() const { return counted() == 0; }
};

DumpComparison CompareDumps(std::span<const uint8_t> first, std::span<const uint8_t> second);

// "1 block", "3 blocks".
std::string BlocksText(int count);

// One line per difference, in block order, each a sentence; `firstName` and
// `secondName` say what the dumps are ("written", "answered").
std::vector<std::string> DifferenceLines(const DumpComparison& comparison,
                                         const std::string& firstName,
                                         const std::string& secondName);

}  // namespace telvano
