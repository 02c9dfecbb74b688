#include "cli/progress_line.h"

#include <cmath>
#include <cstdio>

namespace telvano {

namespace {

constexpr double kRateAfterSeconds = 0.25;
constexpr const char* kEraseToEnd = "\x1b[K";

std::string Plural(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string PartOf(long done, long whole) {
  return std::to_string(done) + " of " + Plural(whole, "byte", "bytes") + " (" +
         std::to_string(done * 100 / whole) + "%)";
}

}  // namespace

std::string FormatProgress(const ProgressFigures& f) {
  std::string line;
  if (f.total > 0) {
    line = "write: " + PartOf(f.done, f.total);
  } else if (f.expected > 0) {
    line = "dump: " + PartOf(f.done, f.expected);
  } else {
    line = "dump: " + Plural(f.done, "byte", "bytes");
  }
  line += ", " + Plural(f.blocks, "block", "blocks");
  if (f.elapsedSeconds >= kRateAfterSeconds) {
    const double rate = static_cast<double>(f.done) / f.elapsedSeconds;
    char text[48];
    std::snprintf(text, sizeof text, ", %.1f kB/s", rate / 1000.0);
    line += text;
    if (f.total > 0 && rate > 0) {
      const long left =
          static_cast<long>(std::ceil(static_cast<double>(f.total - f.done) / rate));
      line += ", " + std::to_string(left) + " s left";
    }
  }
  return line;
}

std::optional<std::string> ProgressMeter::update(const ProgressFigures& figures,
                                                 double nowSeconds) {
  const double interval = terminal_ ? 0.1 : 1.0;
  // The first line waits a full interval on a pipe: a transfer that ends
  // sooner needs no progress at all.
  if (!shownOnce_) {
    shownOnce_ = true;
    lastShown_ = nowSeconds;
    if (!terminal_) return std::nullopt;
  } else if (nowSeconds - lastShown_ < interval) {
    return std::nullopt;
  }
  lastShown_ = nowSeconds;
  if (!terminal_) return FormatProgress(figures) + "\n";
  drawn_ = true;
  // Built by appending: GCC 12 warns (falsely, -Wrestrict) about
  // "\r" + std::string at -O3.
  std::string line = "\r";
  line += FormatProgress(figures);
  line += kEraseToEnd;
  return line;
}

std::optional<std::string> ProgressMeter::finish() {
  shownOnce_ = false;
  return clearForMessage();
}

std::optional<std::string> ProgressMeter::clearForMessage() {
  if (!drawn_) return std::nullopt;
  drawn_ = false;
  // The next update after a message redraws at once.
  lastShown_ = -1e9;
  return std::string("\r") + kEraseToEnd;
}

}  // namespace telvano
