#pragma once

#include <cstddef>
#include <cstdint>

namespace telvano {

// Checks the checksum of one SysEx block while its bytes go by, for the
// formats whose checksum is publicly documented:
//
// - Roland: F0 41 dev model cmd body... sum F7, where the model ID is one
//   byte or 00-prefixed (up to four bytes), and cmd is one of the commands
//   that carry a checksum: RQ1 11h, DT1 12h, and the handshake messages WSD
//   40h, RQD 41h, DAT 42h. Body and checksum sum to 0 modulo 128.
// - Yamaha bulk dump: F0 43 0n format countMSB countLSB data... sum F7. The
//   data and checksum sum to 0 modulo 128, and the 14-bit count equals the
//   number of data bytes. Format 7Fh is left alone: the newer instruments
//   that use it put the count and an address under the checksum, a
//   different rule.
//
// Anything else is not checked. Real-time bytes (F8-FF) that the line mixed
// into a block are skipped, as a receiver does. Constant work per byte and no
// allocation, so a whole 1.5 MB dump checks in one quick pass.
class BlockChecksum {
 public:
  enum class Verdict { NotChecked, Correct, Wrong };

  // A new block begins (its F0 has just been seen).
  void start();
  // One byte between the F0 and the F7 of the block.
  void add(uint8_t byte);
  // A run of data bytes (00-7F) of the block: the same as adding them one by
  // one, but the body of a dump, nearly all of its bytes, is summed in a
  // tight loop.
  void addData(const uint8_t* data, std::size_t count);
  // The block's F7 has come: the verdict on the whole block.
  Verdict finish() const;

 private:
  enum class Phase {
    Manufacturer,
    RolandDevice,
    RolandModel,
    RolandCommand,
    RolandBody,
    YamahaChannel,
    YamahaFormat,
    YamahaCountHigh,
    YamahaCountLow,
    YamahaBody,
    Unchecked,
  };

  Phase phase_ = Phase::Unchecked;
  int modelZeros_ = 0;
  uint32_t sum_ = 0;
  int32_t bodyBytes_ = 0;
  int32_t declaredCount_ = 0;
  // A status byte where only data may stand: the block is damaged.
  bool damaged_ = false;
};

}  // namespace telvano
