/*
 * Turns command-line arguments into one Options value, or into an error string at the first
 * problem. Each argument is looked up in one of two tables: flags that take no value, and valued
 * options whose setter converts the text, checks it and returns whether it was good. The number,
 * list and hex parsers answer nullopt for bad text, so syntax and range failures end in the same
 * message. Rules that involve several options are checked after the last argument, so their order
 * on the command line does not matter there.
 */
#include "synth_sim/core/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace telvano::synth_sim {
namespace {

// Keeps a dump's plan (a byte and its due time per byte) well inside memory.
constexpr std::size_t kMaxDumpBytes = 16u << 20;
// Far beyond any instrument's; they keep the buffer's exact arithmetic (bytes
// times 1e9) inside 64 bits.
constexpr std::size_t kMaxBufferBytes = 1u << 20;
constexpr std::size_t kMaxBufferRate = 10'000'000;

// from_chars accepts no leading blank or plus sign, and ptr must reach the end, so "12 " and "12x"
// fail instead of giving 12. A number too large for T comes back as an error code and fails too,
// so callers need only check their own bounds.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::size_t> parse_count(std::string_view text, std::size_t min, std::size_t max) {
  const auto v = parse_number<std::size_t>(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return v;
}

// The minimum differs by option: 0 is fine for a gap, while a clock or sensing interval needs at
// least 1, because 0 in Options means those bytes are off. The upper limit is one day, 86,400,000
// ms.
std::optional<Millis> parse_millis(std::string_view text, long long min) {
  const auto v = parse_number<long long>(text);
  if (!v || *v < min || *v > 24LL * 3600 * 1000) return std::nullopt;
  return Millis(*v);
}

// Takes one size per round and drops it with its comma: "10,20" gives 10, leaves "20", finds no
// further comma and returns both. An empty piece is no number, so "10," and "10,,20" are refused
// as a whole.
std::optional<std::vector<std::size_t>> parse_sizes(std::string_view text) {
  std::vector<std::size_t> sizes;
  while (true) {
    const auto comma = text.find(',');
    const auto size = parse_count(text.substr(0, comma), 3, kMaxDumpBytes);
    if (!size) return std::nullopt;
    sizes.push_back(*size);
    if (comma == std::string_view::npos) return sizes;
    text.remove_prefix(comma + 1);
  }
}

// Real-time bytes are skipped on the line while listening, so a request
// holding one could never be heard.
bool set_request(std::vector<std::uint8_t>& out, std::string_view text) {
  // The target is written only after both checks pass. parse_hex_bytes never returns an empty
  // list, so an empty request in Options means that the option was not given.
  auto bytes = parse_hex_bytes(text);
  if (!bytes || std::ranges::any_of(*bytes, [](std::uint8_t b) { return b >= 0xF8; })) return false;
  out = std::move(*bytes);
  return true;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // Holds the first digit of a pair until the second arrives, across blanks too: in "4 3" the 4
  // waits, then 4 << 4 | 3 gives 0x43. It is an optional because 0 is a valid first digit.
  std::optional<int> high;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    const auto d = hex_digit(c);
    if (!d) return std::nullopt;
    if (high) {
      bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *d));
      high.reset();
    } else {
      high = d;
    }
  }
  if (high || bytes.empty()) return std::nullopt;
  return bytes;
}

// Zero is reserved for flat out, so only "max" yields it; a typed 0 is refused. The range from 1
// to 1e9 applies to the result in bytes per second, after the multiplier: "2x" becomes 6250 and
// passes, "0.0001x" becomes 0.3125 and fails.
std::optional<double> parse_rate(std::string_view text) {
  if (text == "midi") return kMidiBytesPerSecond;
  if (text == "max") return 0.0;
  const bool times = !text.empty() && text.back() == 'x';
  if (times) text.remove_suffix(1);
  const auto v = parse_number<double>(text);
  if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
  const double rate = times ? *v * kMidiBytesPerSecond : *v;
  if (rate < 1 || rate > 1e9) return std::nullopt;
  return rate;
}

// Callers must look at the error before using the options: on failure they hold whatever was set
// up to that point. When two arguments write the same field, the last one wins, so "--clock
// --clock-ms 5" gives 5 ms and the reverse order gives 20.
ParseResult parse_options(std::span<const std::string_view> args) {
  ParseResult result;
  Options& o = result.options;
  std::optional<std::size_t> blocks;
  std::optional<std::size_t> block_size;
  // These two record that an option was given at all. The fields behind them have defaults, so a
  // list of {1024} or a rate of 3125 would not show whether it was asked for.
  bool sizes_given = false;
  bool buffer_rate_given = false;

  using Setter = std::function<bool(std::string_view)>;
  // The setter holds a reference to the field, so it may be used only while that field lives. A
  // bad value leaves the field as it was.
  auto set_millis = [](Millis& out, long long min) {
    return Setter([&out, min](std::string_view v) {
      const auto ms = parse_millis(v, min);
      if (ms) out = *ms;
      return ms.has_value();
    });
  };
  auto set_text = [](std::string& out) {
    return Setter([&out](std::string_view v) {
      out = v;
      return !v.empty();
    });
  };
  // --help only sets a field and parsing goes on, so a bad argument after it still gives an error.
  const std::map<std::string_view, std::function<void()>> flags = {
      {"--help", [&] { o.help = true; }},
      {"-h", [&] { o.help = true; }},
      {"--dump", [&] { o.dump_after_s = 0.0; }},
      {"--clock", [&] { o.clock = Millis(20); }},
      {"--sensing", [&] { o.sensing = Millis(300); }},
      {"--drop-when-full", [&] { o.drop_when_full = true; }},
      {"--exit-after-report", [&] { o.exit_after_report = true; }},
      {"--protect", [&] { o.protect = true; }},
  };
  // The block count limit of kMaxDumpBytes / 3, that is 5,592,405, follows from the smallest block
  // being 3 bytes: more blocks than that could not fit in the largest dump.
  const std::map<std::string_view, Setter> valued = {
      {"--dump-after",
       [&](std::string_view v) {
         const auto s = parse_number<double>(v);
         if (!s || !std::isfinite(*s) || *s < 0 || *s > 86400) return false;
         o.dump_after_s = *s;
         return true;
       }},
      {"--blocks", [&](std::string_view v) { return (blocks = parse_count(v, 1, kMaxDumpBytes / 3)).has_value(); }},
      {"--block-size",
       [&](std::string_view v) { return (block_size = parse_count(v, 3, kMaxDumpBytes)).has_value(); }},
      {"--sizes",
       [&](std::string_view v) {
         auto sizes = parse_sizes(v);
         if (sizes) o.block_sizes = std::move(*sizes);
         sizes_given = true;
         return sizes.has_value();
       }},
      {"--gap-ms", set_millis(o.gap, 0)},
      {"--rate",
       [&](std::string_view v) {
         const auto r = parse_rate(v);
         if (r) o.bytes_per_second = *r;
         return r.has_value();
       }},
      {"--clock-ms", set_millis(o.clock, 1)},
      {"--sensing-ms", set_millis(o.sensing, 1)},
      {"--write-size",
       [&](std::string_view v) {
         const auto n = parse_count(v, 1, 4096);
         if (n) o.write_size = *n;
         return n.has_value();
       }},
      {"--settle-ms", set_millis(o.settle, 0)},
      {"--save-sent", set_text(o.save_sent)},
      {"--answer", [&](std::string_view v) { return set_request(o.answer, v); }},
      {"--answer-memory", [&](std::string_view v) { return set_request(o.answer_memory, v); }},
      {"--bend-block", [&](std::string_view v) { return (o.bend_block = parse_count(v, 1, kMaxDumpBytes / 3)).has_value(); }},
      {"--buffer", [&](std::string_view v) { return (o.buffer = parse_count(v, 1, kMaxBufferBytes)).has_value(); }},
      {"--buffer-rate",
       [&](std::string_view v) {
         const auto rate = parse_count(v, 1, kMaxBufferRate);
         if (rate) o.buffer_rate = static_cast<std::uint32_t>(*rate);
         buffer_rate_given = true;
         return rate.has_value();
       }},
      {"--identity",
       [&](std::string_view v) {
         auto bytes = parse_hex_bytes(v);
         // One whole message, as an instrument sends it.
         if (!bytes || bytes->size() < 3 || bytes->front() != 0xF0 || bytes->back() != 0xF7) return false;
         o.identity = std::move(*bytes);
         return true;
       }},
      {"--idle-ms", set_millis(o.idle, 1)},
      {"--expect", set_text(o.expect)},
      {"--save-received", set_text(o.save_received)},
      {"--min-gap-ms",
       [&](std::string_view v) {
         // set_millis writes to a plain Millis, while min_gap is an optional, so the value passes
         // through a local and the optional is filled only on success.
         Millis ms{};
         if (!set_millis(ms, 0)(v)) return false;
         o.min_gap = ms;
         return true;
       }},
      {"--quit-after-ms",
       [&](std::string_view v) {
         Millis ms{};
         if (!set_millis(ms, 0)(v)) return false;
         o.quit_after = ms;
         return true;
       }},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> value;
    // Only the first '=' splits, so "--expect=a=b" has the value "a=b". Names with a single dash
    // are not split.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (const auto f = flags.find(name); f != flags.end()) {
      if (value) {
        result.error = std::string(name) + " takes no value";
        return result;
      }
      f->second();
      continue;
    }
    const auto s = valued.find(name);
    if (s == valued.end()) {
      result.error = "unknown option " + std::string(name);
      return result;
    }
    // An '=' with nothing after it still counts as a value, the empty one, and goes to the setter
    // instead of taking the next argument.
    if (!value) {
      if (i + 1 == args.size()) {
        result.error = std::string(name) + " needs a value";
        return result;
      }
      // The next argument is taken whatever it looks like, so "--expect --dump" names a file
      // "--dump". The increment keeps the loop from reading it again as an option.
      value = args[++i];
    }
    if (!s->second(*value)) {
      result.error = "bad value for " + std::string(name) + ": '" + std::string(*value) + "'";
      return result;
    }
  }

  if (sizes_given && (blocks || block_size)) {
    result.error = "--sizes replaces --blocks and --block-size; give one or the other";
    return result;
  }
  // An empty answer_memory stands for no memory at all, which leaves nothing to protect or bend.
  if ((o.protect || o.bend_block) && o.answer_memory.empty()) {
    result.error = "--protect and --bend-block act on the memory, which needs --answer-memory";
    return result;
  }
  if (buffer_rate_given && !o.buffer) {
    result.error = "--buffer-rate needs --buffer";
    return result;
  }
  // A list from --sizes is kept. Otherwise each missing number gets its default: no option makes
  // one block of 1024 bytes, and "--blocks 3" alone makes three of them.
  if (!sizes_given) o.block_sizes.assign(blocks.value_or(1), block_size.value_or(1024));
  std::size_t total = 0;
  // Each size has passed its own limit, but the sum can still exceed 16,777,216: 1000 blocks of
  // 20,000 bytes make 20,000,000.
  for (std::size_t s : o.block_sizes) total += s;
  if (total > kMaxDumpBytes) result.error = "the dump is too large (at most " + std::to_string(kMaxDumpBytes) + " bytes)";
  return result;
}

// The chrono conversion from milliseconds to nanoseconds is implicit and exact: a gap of 100
// becomes 100,000,000, and an interval of 0 still means off.
DumpSpec dump_spec(const Options& o) {
  DumpSpec spec;
  spec.block_sizes = o.block_sizes;
  spec.gap = o.gap;
  spec.clock_interval = o.clock;
  spec.sensing_interval = o.sensing;
  spec.bytes_per_second = o.bytes_per_second;
  return spec;
}

// The defaults in this text are typed out, not read from Options, so a changed default has to be
// changed here too. The raw string ends at the first closing parenthesis followed directly by a
// double quote, so the text may not contain that pair.
std::string usage_text() {
  return R"(Usage: synth-sim [options]

A simulated synthesizer behind a MIDI-to-serial converter, on a pseudo-terminal.
The first line of output is "port: /dev/pts/N": type that path into the tool's
Port box and open it. Then press d + Enter here (or use --dump) to send a bulk
dump to the tool; whatever the tool writes is reported once it stops for
--idle-ms. q + Enter, Ctrl-C or SIGTERM quit.

Sending a dump (it starts only while the tool has the port open, and not
before it has been open for --settle-ms):
  --dump                 send one as soon as the tool opens the port
  --dump-after SECONDS   send one SECONDS after the tool first opens the port
  --blocks N             number of SysEx blocks (default 1)
  --block-size BYTES     bytes per block, F0 and F7 included, at least 3 (default 1024)
  --sizes A,B,...        block sizes one by one, instead of the two above
  --gap-ms MS            silence between blocks (default 100)
  --rate RATE            midi (3125 bytes/s, the default), Nx (N times that),
                         max (flat out) or a number of bytes/s
  --clock                mix in F8 clock every 20 ms of line time; also sent
                         while idle with the port open
  --clock-ms MS          the same, every MS
  --sensing              mix in FE active sensing every 300 ms; also sent while idle
  --sensing-ms MS        the same, every MS
  --write-size BYTES     largest single write to the port (default 64)
  --drop-when-full       drop bytes the port cannot take, as a converter would
                         on overrun, instead of waiting for the tool to read
  --settle-ms MS         time the tool gets to set the port up (default 300)
  --save-sent FILE       write the bytes of each dump, exactly as sent, to FILE
  --answer HEX           send one each time the tool sends these bytes, as a
                         silent instrument does when asked; hex with blanks
                         anywhere or none ("F0 43 20 09 F7"); F8..FF arriving
                         in between are skipped, as by an instrument
  --identity HEX         answer each Identity Request (F0 7E 7F 06 01 F7) with
                         this reply, F0 ... F7 ("F0 7E 00 06 02 42 19 00 08 00
                         07 01 01 00 F7"); without it the request goes
                         unanswered, as by an older instrument

Receiving a memory write:
  --idle-ms MS           silence that ends a write and prints its report (default 1000)
  --expect FILE          compare each write with FILE byte for byte
  --save-received FILE   write the bytes of each write to FILE
  --min-gap-ms MS        a slow instrument: drop a block whose F0 arrives less
                         than MS after the previous block's F7, as one still
                         storing that block would; the dropped blocks are
                         neither reported as received nor compared, but counted
  --exit-after-report    quit after the first report ended by silence
  --quit-after-ms MS     quit MS after starting
  --help                 this text

An instrument with a memory and a small input buffer:
  --answer-memory HEX    keep a memory and send what it holds each time the
                         tool sends these bytes (heard as with --answer), at
                         --rate with --gap-ms between blocks. It starts out
                         holding the dump above; each write replaces it with
                         the write's complete F0..F7 blocks, in order (a write
                         without one changes nothing). The request ends a
                         write in progress at once, and its own bytes are no
                         part of the write
  --protect              memory protect on: writes are reported but not stored
  --bend-block N         store block N (from 1) of each write with its middle
                         byte's lowest bit flipped, as under a checksum error
  --buffer BYTES         an input buffer of BYTES: bytes arriving while it is
                         full are lost to the write (neither reported as
                         received, compared nor stored), and counted
  --buffer-rate BYTES_PER_S  how fast the instrument empties it (default 3125)

Output, one line each on stdout:
  port: /dev/pts/N
  link: open
  link: closed exclusive=0|1|?
  dump: waiting for the port to open
  dump: start bytes=N blocks=B planned_seconds=S
  sent: bytes=N blocks=B checksum=XXXXXXXX seconds=S rate=R max_gap_ms=G dropped=D
  dump: stopped bytes=N
  identity: answered bytes=N
  received: bytes=N blocks=B checksum=XXXXXXXX seconds=S rate=R max_gap_ms=G
  dropped: blocks=N      (with --min-gap-ms)
  overrun: dropped=N     (with --buffer, when N > 0)
  compare: match
  compare: differ at OFFSET received=N expected=M
  memory: bent block N at offset K          (with --bend-block)
  memory: no block N to bend | memory: block N too short to bend
  memory: blocks=N bytes=M                  after a write is stored
  memory: protected, write ignored          (with --protect)
  memory: no complete block, nothing stored
  memory: asked blocks=N bytes=M            before it sends them
The checksum is the CRC-32 of zlib and zip. Gaps are timed from the reads
that bring the bytes in, so to within the simulator's wake-up time (well under
a millisecond on an idle machine). Exit status: 0, 1 when a
comparison differed, 2 on bad options or setup errors.

Examples:
  synth-sim --min-gap-ms 50               a slow synthesizer: have the tool
                                          write a file of several blocks to it
  synth-sim --answer "F0 43 20 09 F7"     a silent one: it sends its dump only
                                          when asked
  synth-sim --buffer 16 --buffer-rate 250 --answer-memory "F0 43 20 09 F7"
                                          one with a small buffer: write to it
                                          at full pace, then paced, and verify
)";
}

}  // namespace telvano::synth_sim
