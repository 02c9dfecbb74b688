/*
 * Compares two dumps by cutting each into blocks, pairing the blocks by position and noting where
 * a pair first departs. CompareDumps does the cutting and pairing, CompareBlocks looks at pairs
 * that are not identical, and blocks past the shorter dump's end become Missing or Extra.
 * DifferenceLines then words the result. The blocks are views into the caller's bytes, but the
 * result holds its own values and does not depend on them.
 */
#include "sysex/dump_comparison.h"

#include <algorithm>
#include <cstdio>

#include "sysex/sysex_bytes.h"

namespace telvano {

namespace {

using Block = std::span<const uint8_t>;

// The third byte of most formats carries the device or channel number,
// which the user may have set differently since the dump was made.
constexpr std::size_t kDeviceByte = 2;

constexpr uint8_t kRoland = 0x41;
constexpr uint8_t kRolandDt1 = 0x12;
// The JV-1080's model; its addresses are four bytes long, the older
// instruments' (D-50, MT-32) three.
constexpr uint8_t kRolandJv1080 = 0x6A;
constexpr int kMaxRolandModelZeros = 3;

// A block runs from its F0 to its F7, or to the next F0 or the end when it
// was cut short. Bytes outside blocks are no block's.
std::vector<Block> SplitBlocks(std::span<const uint8_t> data) {
  std::vector<Block> blocks;
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const uint8_t b = data[i];
    if (b == kSysExStart) {
      // A new F0 ends an open block and is not part of it: F0 41 F0 43 F7 gives F0 41 and F0 43
      // F7.
      if (open) blocks.push_back(data.subspan(start, i - start));
      start = i;
      open = true;
    } else if (b == kSysExEnd && open) {
      blocks.push_back(data.subspan(start, i + 1 - start));
      open = false;
    }
  }
  if (open) blocks.push_back(data.subspan(start));
  return blocks;
}

std::string HexRun(Block bytes) {
  std::string text;
  for (const uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b);
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

std::string RolandAddress(Block block) {
  if (block.size() < 2 || block[1] != kRoland) return {};
  std::size_t at = 3;  // the model ID, after F0 41 dev
  int zeros = 0;
  // Leading 00s lengthen the model ID. F0 41 10 00 10 12 has one, so the model is 10, the command
  // 12 and the address four bytes long; F0 41 10 16 12 has none, and its address is three.
  while (at < block.size() && block[at] == 0x00 && zeros < kMaxRolandModelZeros) {
    ++at;
    ++zeros;
  }
  if (at >= block.size()) return {};
  const uint8_t model = block[at];
  const std::size_t command = at + 1;
  if (command >= block.size() || block[command] != kRolandDt1) return {};
  const std::size_t length = (zeros > 0 || model == kRolandJv1080) ? 4 : 3;
  if (command + 1 + length > block.size()) return {};
  return HexRun(block.subspan(command + 1, length));
}

BlockDifference CompareBlocks(int number, Block a, Block b) {
  BlockDifference d;
  d.block = number;
  // Stands unless the loop finds another difference. The caller passes only unequal pairs; equal
  // ones would get this kind too.
  d.kind = BlockDifference::Kind::DeviceByteOnly;
  const std::size_t longer = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < longer; ++i) {
    const int x = i < a.size() ? a[i] : -1;
    const int y = i < b.size() ? b[i] : -1;
    // The device byte is excused only where both blocks have it: F0 43 against F0 43 00 differs at
    // offset 2, as -1 and 0.
    if (x == y || (i == kDeviceByte && x >= 0 && y >= 0)) continue;
    d.kind = BlockDifference::Kind::Differs;
    d.offset = i;
    d.first = x;
    d.second = y;
    // Taken from the first dump's block; it tells where the block's data starts, not where the
    // differing byte lies.
    d.rolandAddress = RolandAddress(a);
    break;
  }
  return d;
}

std::string ByteText(int value) {
  if (value < 0) return "nothing (its block has ended)";
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(value) & 0xFFu);
  return hex;
}

}  // namespace

std::string BlocksText(int count) {
  return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

int DumpComparison::counted() const {
  return static_cast<int>(std::count_if(differences.begin(), differences.end(), [](const auto& d) {
    return d.kind != BlockDifference::Kind::DeviceByteOnly;
  }));
}

DumpComparison CompareDumps(std::span<const uint8_t> first, std::span<const uint8_t> second) {
  const std::vector<Block> a = SplitBlocks(first);
  const std::vector<Block> b = SplitBlocks(second);
  DumpComparison result;
  result.firstBlocks = static_cast<int>(a.size());
  result.secondBlocks = static_cast<int>(b.size());
  // Pairs go by position alone, so one block lost early puts each later block beside its
  // neighbour.
  const std::size_t both = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < both; ++i) {
    // This form of std::equal compares lengths too, so a block that is only the start of the other
    // is not equal.
    if (std::equal(a[i].begin(), a[i].end(), b[i].begin(), b[i].end())) continue;
    result.differences.push_back(CompareBlocks(static_cast<int>(i) + 1, a[i], b[i]));
  }
  // With 3 blocks against 2, `both` is 2 and block 3 is reported as Missing; with 2 against 3 it
  // is Extra.
  for (std::size_t i = both; i < std::max(a.size(), b.size()); ++i) {
    BlockDifference d;
    d.block = static_cast<int>(i) + 1;
    d.kind = i < a.size() ? BlockDifference::Kind::Missing : BlockDifference::Kind::Extra;
    result.differences.push_back(d);
  }
  return result;
}

std::vector<std::string> DifferenceLines(const DumpComparison& comparison,
                                         const std::string& firstName,
                                         const std::string& secondName) {
  std::vector<std::string> lines;
  for (const BlockDifference& d : comparison.differences) {
    const std::string block = "Block " + std::to_string(d.block);
    switch (d.kind) {
      case BlockDifference::Kind::Differs: {
        std::string line = block;
        if (!d.rolandAddress.empty()) line += " (address " + d.rolandAddress + ")";
        line += " differs from byte " + std::to_string(d.offset) + " on: " + firstName + " " +
                ByteText(d.first) + ", " + secondName + " " + ByteText(d.second) + ".";
        lines.push_back(line);
        break;
      }
      case BlockDifference::Kind::DeviceByteOnly:
        lines.push_back(block + " differs only in its device byte (byte 2), which is not counted.");
        break;
      // Missing quotes the second dump's block count and Extra the first's: in both cases that of
      // the shorter dump.
      case BlockDifference::Kind::Missing:
        lines.push_back(block + " is missing from " + secondName + " (" +
                        BlocksText(comparison.secondBlocks) + ").");
        break;
      case BlockDifference::Kind::Extra:
        lines.push_back(block + " is extra in " + secondName + " (" + firstName + ": " +
                        BlocksText(comparison.firstBlocks) + ").");
        break;
    }
  }
  return lines;
}

}  // namespace telvano
