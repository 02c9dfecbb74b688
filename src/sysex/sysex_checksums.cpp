#include "sysex/sysex_checksums.h"

#include "sysex/sysex_bytes.h"

namespace telvano {

namespace {

constexpr uint8_t kRoland = 0x41;
constexpr uint8_t kYamaha = 0x43;
// Roland model IDs longer than one byte are written with leading 00s; four
// bytes is the longest in use.
constexpr int kMaxRolandModelZeros = 3;
constexpr uint8_t kYamahaModelFormat = 0x7F;

bool RolandCommandHasChecksum(uint8_t command) {
  switch (command) {
    case 0x11:  // RQ1
    case 0x12:  // DT1
    case 0x40:  // WSD
    case 0x41:  // RQD
    case 0x42:  // DAT
      return true;
    default:
      return false;
  }
}

}  // namespace

void BlockChecksum::start() {
  phase_ = Phase::Manufacturer;
  modelZeros_ = 0;
  sum_ = 0;
  bodyBytes_ = 0;
  declaredCount_ = 0;
  damaged_ = false;
}

void BlockChecksum::add(uint8_t b) {
  if (IsRealTime(b) || phase_ == Phase::Unchecked) return;
  if (b >= 0x80) {
    // Only data bytes belong inside a block. In a recognised format this is
    // a damaged block; before the format is known it is nothing to check.
    if (phase_ == Phase::RolandBody || phase_ == Phase::YamahaBody ||
        phase_ == Phase::YamahaCountHigh || phase_ == Phase::YamahaCountLow) {
      damaged_ = true;
    } else {
      phase_ = Phase::Unchecked;
    }
    return;
  }
  switch (phase_) {
    case Phase::Manufacturer:
      phase_ = b == kRoland   ? Phase::RolandDevice
               : b == kYamaha ? Phase::YamahaChannel
                              : Phase::Unchecked;
      break;
    case Phase::RolandDevice:
      phase_ = Phase::RolandModel;
      break;
    case Phase::RolandModel:
      // 00s lead a longer model ID; its first other byte is its last.
      if (b != 0x00) {
        phase_ = Phase::RolandCommand;
      } else if (++modelZeros_ > kMaxRolandModelZeros) {
        phase_ = Phase::Unchecked;
      }
      break;
    case Phase::RolandCommand:
      phase_ = RolandCommandHasChecksum(b) ? Phase::RolandBody : Phase::Unchecked;
      break;
    case Phase::RolandBody:
    case Phase::YamahaBody:
      sum_ += b;
      ++bodyBytes_;
      break;
    case Phase::YamahaChannel:
      // Bulk dumps are 0n; 1n parameter changes and 2n requests carry no
      // checksum.
      phase_ = b <= 0x0F ? Phase::YamahaFormat : Phase::Unchecked;
      break;
    case Phase::YamahaFormat:
      phase_ = b == kYamahaModelFormat ? Phase::Unchecked : Phase::YamahaCountHigh;
      break;
    case Phase::YamahaCountHigh:
      declaredCount_ = int32_t{b} << 7;
      phase_ = Phase::YamahaCountLow;
      break;
    case Phase::YamahaCountLow:
      declaredCount_ |= b;
      phase_ = Phase::YamahaBody;
      break;
    case Phase::Unchecked:
      break;
  }
}

void BlockChecksum::addData(const uint8_t* data, std::size_t count) {
  std::size_t i = 0;
  // The header bytes go through the phases one at a time.
  for (; i < count && phase_ != Phase::RolandBody && phase_ != Phase::YamahaBody; ++i) {
    if (phase_ == Phase::Unchecked) return;
    add(data[i]);
  }
  uint32_t sum = 0;
  for (std::size_t k = i; k < count; ++k) sum += data[k];
  sum_ += sum;
  bodyBytes_ += static_cast<int32_t>(count - i);
}

BlockChecksum::Verdict BlockChecksum::finish() const {
  switch (phase_) {
    case Phase::RolandBody:
      // At least an address byte and the checksum; less is no data set.
      if (bodyBytes_ < 2) return Verdict::NotChecked;
      if (damaged_) return Verdict::Wrong;
      return sum_ % 128 == 0 ? Verdict::Correct : Verdict::Wrong;
    case Phase::YamahaBody:
      if (bodyBytes_ < 1) return Verdict::NotChecked;
      if (damaged_) return Verdict::Wrong;
      if (bodyBytes_ - 1 != declaredCount_) return Verdict::Wrong;
      return sum_ % 128 == 0 ? Verdict::Correct : Verdict::Wrong;
    default:
      return Verdict::NotChecked;
  }
}

}  // namespace telvano
