/*
 * Walks a byte buffer once, splits it into blocks that open with F0 and close with F7, and turns
 * the findings into log lines. SummarizeSysex feeds each block to a checksum checker and an ID
 * reader side by side, both restarted at every F0, and gathers their results in a SysexSummary.
 * SummaryLines then words that summary without seeing the bytes again. FirstBlockEnd stands apart
 * and uses none of this.
 */
#include "sysex/sysex_summary.h"

#include <string>

#include "sysex/sysex_bytes.h"
#include "sysex/sysex_checksums.h"

namespace telvano {

namespace {

// The count runs on past the end of the list, so it may exceed kListed: with 12 wrong blocks, ten
// numbers are stored and the count is 12. Loops over the list must therefore be bounded by both.
void Note(int* list, int& count, int block) {
  if (count < SysexSummary::kListed) list[count] = block;
  ++count;
}

// Collects the manufacturer ID from the first data bytes of a block.
class IdReader {
 public:
  void start() {
    id_ = ManufacturerId{};
    done_ = false;
  }
  // True once the ID is whole; then id() holds it.
  bool add(uint8_t b) {
    if (done_) return false;
    if (b >= 0x80) {  // no ID where a data byte should stand
      done_ = true;
      return false;
    }
    id_.bytes[id_.length++] = b;
    // A nonzero first byte is a whole ID by itself, while 00 opens one of three bytes: 41 ends at
    // once, 00 01 02 only at its third byte.
    const bool whole = id_.bytes[0] != 0x00 || id_.length == 3;
    if (whole) done_ = true;
    return whole;
  }
  const ManufacturerId& id() const { return id_; }
  bool done() const { return done_; }

 private:
  ManufacturerId id_;
  bool done_ = true;
};

void AddManufacturer(SysexSummary& s, const ManufacturerId& id) {
  for (int i = 0; i < s.manufacturerCount; ++i) {
    // The search comes before the capacity test, so a repeat of a listed maker does not set
    // moreManufacturers when the list is full.
    if (s.manufacturers[i] == id) return;
  }
  if (s.manufacturerCount < SysexSummary::kMaxManufacturers) {
    s.manufacturers[s.manufacturerCount++] = id;
  } else {
    s.moreManufacturers = true;
  }
}

// A count with its noun: "1 block", but "0 blocks" and "2 blocks".
std::string Count(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

SysexSummary SummarizeSysex(const uint8_t* data, std::size_t length) {
  SysexSummary s;
  s.totalBytes = static_cast<long>(length);
  s.startsWithF0 = length > 0 && data[0] == kSysExStart;

  bool inBlock = false;
  BlockChecksum checksum;
  IdReader idReader;
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t b = data[i];
    if (b == kSysExStart) {
      // s.blocks still holds the number of the interrupted block here, so this must come before
      // the increment below.
      if (inBlock) Note(s.cutShort, s.cutShortCount, s.blocks);
      inBlock = true;
      ++s.blocks;
      checksum.start();
      idReader.start();
    } else if (!inBlock) {
      if (b == kSysExEnd) s.hasF7 = true;
      ++s.outsideBytes;
    } else if (b == kSysExEnd) {
      s.hasF7 = true;
      inBlock = false;
      const BlockChecksum::Verdict verdict = checksum.finish();
      if (verdict != BlockChecksum::Verdict::NotChecked) ++s.checkedBlocks;
      if (verdict == BlockChecksum::Verdict::Wrong) Note(s.wrong, s.wrongCount, s.blocks);
    } else if (b < 0x80) {
      // A run of data bytes: almost the whole of a dump, taken in one go.
      std::size_t end = i + 1;
      while (end < length && data[end] < 0x80) ++end;
      // A real-time byte can split an ID over two runs; the reader keeps the partial ID until the
      // next run.
      for (std::size_t k = i; k < end && !idReader.done(); ++k) {
        if (idReader.add(data[k])) AddManufacturer(s, idReader.id());
      }
      checksum.addData(data + i, end - i);
      // The loop's own ++i then lands on end, the first byte after the run.
      i = end - 1;
    } else if (!IsRealTime(b)) {
      if (idReader.add(b)) AddManufacturer(s, idReader.id());
      checksum.add(b);
    }
  }
  // The data ended inside a block. Like one interrupted by F0, it gets no finish() call and so is
  // not among the checked blocks.
  if (inBlock) Note(s.cutShort, s.cutShortCount, s.blocks);
  return s;
}

std::vector<std::string> SummaryLines(const SysexSummary& s) {
  std::string makers;
  for (int i = 0; i < s.manufacturerCount; ++i) {
    if (i > 0) makers += ", ";
    makers += ManufacturerLabel(s.manufacturers[i]);
  }
  if (s.moreManufacturers) makers += ", ...";
  if (makers.empty()) makers = "none";

  std::vector<std::string> lines;
  lines.push_back(" " + Count(s.totalBytes, "byte", "bytes") + " in " +
                  Count(s.blocks, "block", "blocks") + " (" + makers + ") ");
  if (s.outsideBytes > 0) {
    lines.push_back(" " + Count(s.outsideBytes, "byte", "bytes") + " outside SysEx blocks ");
  }

  for (int i = 0; i < s.cutShortCount && i < SysexSummary::kListed; ++i) {
    lines.push_back(" Block " + std::to_string(s.cutShort[i]) + " is cut short ");
  }
  if (s.cutShortCount > SysexSummary::kListed) {
    lines.push_back(" ... " +
                    Count(s.cutShortCount - SysexSummary::kListed, "more block is",
                          "more blocks are") +
                    " cut short ");
  }

  // A single wrong block suppresses this line: with 5 checked and 1 wrong, only the wrong one is
  // reported.
  if (s.checkedBlocks > 0 && s.wrongCount == 0) {
    lines.push_back(" Checksums correct in " + Count(s.checkedBlocks, "block", "blocks") + " ");
  }
  for (int i = 0; i < s.wrongCount && i < SysexSummary::kListed; ++i) {
    lines.push_back(" Checksum wrong in block " + std::to_string(s.wrong[i]) + " ");
  }
  if (s.wrongCount > SysexSummary::kListed) {
    lines.push_back(" ... " +
                    Count(s.wrongCount - SysexSummary::kListed, "more block", "more blocks") +
                    " with a wrong checksum ");
  }
  return lines;
}

std::size_t FirstBlockEnd(const uint8_t* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (data[i] == kSysExEnd) return i + 1;
  }
  return length;
}

}  // namespace telvano
