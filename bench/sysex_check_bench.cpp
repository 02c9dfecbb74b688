// How long the description and checksum check of a full dump takes: the
// check runs on the UI thread the moment a dump ends or a file is loaded, so
// it must finish well within one frame of the window.
//
//   build/bench/sysex_check_bench [--passes N]
//
// Prints the time per pass over a dump of the largest size the tool keeps
// (1,509,948 bytes), for three shapes: Roland data sets of 138 bytes, Yamaha
// bulk dumps of 4,104 bytes, and one block of a format without a checksum.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sysex/sysex_summary.h"
#include "transfer/transfer_state.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kDumpSize = MaxDataLength - 1;

// Roland DT1 blocks with 128 data bytes each, every checksum right.
Bytes RolandDump() {
  Bytes out;
  uint32_t address = 0;
  while (out.size() < kDumpSize) {
    Bytes block = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x3B, 0x12};
    const uint8_t addr[4] = {static_cast<uint8_t>((address >> 21) & 0x7F),
                             static_cast<uint8_t>((address >> 14) & 0x7F),
                             static_cast<uint8_t>((address >> 7) & 0x7F),
                             static_cast<uint8_t>(address & 0x7F)};
    unsigned sum = 0;
    for (uint8_t a : addr) {
      block.push_back(a);
      sum += a;
    }
    for (int i = 0; i < 128; ++i) {
      const uint8_t d = static_cast<uint8_t>((address + i * 13) & 0x7F);
      block.push_back(d);
      sum += d;
    }
    block.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
    block.push_back(0xF7);
    out.insert(out.end(), block.begin(), block.end());
    address += 128;
  }
  out.resize(kDumpSize);
  return out;
}

// Yamaha 32-voice bulk dumps (4,096 data bytes each).
Bytes YamahaDump() {
  Bytes out;
  while (out.size() < kDumpSize) {
    Bytes block = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
    unsigned sum = 0;
    for (int i = 0; i < 4096; ++i) {
      const uint8_t d = static_cast<uint8_t>((i * 7 + out.size()) & 0x7F);
      block.push_back(d);
      sum += d;
    }
    block.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
    block.push_back(0xF7);
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(kDumpSize);
  return out;
}

Bytes UncheckedDump() {
  Bytes out(kDumpSize, 0x11);
  out[0] = 0xF0;
  out[1] = 0x42;
  out.back() = 0xF7;
  return out;
}

void Measure(const char* name, const Bytes& dump, int passes) {
  std::size_t lines = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) {
    const SysexSummary s = SummarizeSysex(dump.data(), dump.size());
    lines += SummaryLines(s).size();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const SysexSummary s = SummarizeSysex(dump.data(), dump.size());
  std::printf("%-9s %8zu bytes %5d blocks %5d checked  %7.2f ms/pass  %7.1f MB/s  (%zu lines)\n",
              name, dump.size(), s.blocks, s.checkedBlocks, seconds * 1000 / passes,
              dump.size() * double(passes) / seconds / 1e6, lines / passes);
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  int passes = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--passes") == 0) passes = std::max(1, std::atoi(argv[i + 1]));
  }
  Measure("roland", RolandDump(), passes);
  Measure("yamaha", YamahaDump(), passes);
  Measure("unchecked", UncheckedDump(), passes);
  return 0;
}
