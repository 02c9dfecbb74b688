/*
 * Turns the text of an instrument table into SynthEntry values and a list of what was wrong with
 * it. ParseSynthTable feeds numbered lines in order to one Reader, which keeps the entry under
 * way. Fields() maps a field name to a small reader that fills that entry or returns a reason, an
 * empty string meaning success. A reason becomes a problem and parsing goes on with the next line.
 * An entry reaches the result only through finish(), which runs at a [key] line and once more
 * after the last line.
 */
#include "synths/synth_table_text.h"

#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "sysex/typed_messages.h"

namespace telvano {

namespace {

// Generous bounds that still catch a slip of the keyboard.
constexpr long kMaxAnswerBytes = 16L << 20;
constexpr long kMaxBlocks = 100000;
constexpr long kMaxPaceMs = 5000;
constexpr long kMaxChunkBytes = 4096;

// The result is a view into the same text, so that text must outlive it. Taking '\r' off as well
// lets lines ending in CR LF read like plain ones.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> Words(std::string_view text, char separator = ' ') {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = text.find(separator, i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = Trimmed(text.substr(i, end - i));
    if (!word.empty()) words.push_back(word);
    i = end + 1;
  }
  return words;
}

// The whole text must be the number: from_chars stops at the first other character, so "12ms"
// leaves ptr short of end and is refused. `value` may be changed even when the answer is false, so
// callers use it only after true.
bool ReadNumber(std::string_view text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

std::string Range(long low, long high) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

// One field's reader: fills the entry from the value, or says why not.
using FieldReader = std::function<std::string(std::string_view value, SynthEntry& entry)>;

FieldReader Text(std::string SynthEntry::*field) {
  return [field](std::string_view value, SynthEntry& entry) -> std::string {
    if (value.empty()) return "the value is empty";
    entry.*field = std::string(value);
    return {};
  };
}

FieldReader Number(int SynthPace::*field, long high) {
  return [field, high](std::string_view value, SynthEntry& entry) -> std::string {
    long n = 0;
    if (!ReadNumber(value, 0, high, n)) return "not " + Range(0, high);
    entry.pace.*field = static_cast<int>(n);
    return {};
  };
}

std::string ReadRequest(std::string_view value, SynthEntry& entry) {
  // "none" still counts as giving the field, so an entry without a request passes the check for
  // required fields in finish().
  if (value == "none") {
    entry.request.reset();
    return {};
  }
  std::string why;
  auto pattern = BytePattern::Parse(value, BytePattern::Use::Request, why);
  if (!pattern) return why;
  // The same rule as typed SysEx: whole messages, a checksum the tool knows.
  const TypedMessages typed = ReadTypedMessages(pattern->hexForChannel(1));
  if (typed.kind == TypedMessages::Kind::Refused) return typed.reason;
  if (typed.kind != TypedMessages::Kind::SysEx) return "not SysEx messages (F0 ... F7)";
  entry.request = std::move(*pattern);
  return {};
}

std::string ReadHeader(std::string_view value, SynthEntry& entry) {
  std::string why;
  auto pattern = BytePattern::Parse(value, BytePattern::Use::Header, why);
  if (!pattern) return why;
  entry.header = std::move(*pattern);
  return {};
}

std::string ReadAliases(std::string_view value, SynthEntry& entry) {
  for (std::string_view word : Words(value)) {
    if (!IsSynthKey(word)) return "alias '" + std::string(word) + "' is not lowercase letters and digits";
    entry.aliases.emplace_back(word);
  }
  return {};
}

std::string ReadBlocks(std::string_view value, SynthEntry& entry) {
  long n = 0;
  if (!ReadNumber(value, 1, kMaxBlocks, n)) return "not " + Range(1, kMaxBlocks);
  entry.blocks = static_cast<int>(n);
  return {};
}

std::string ReadSizes(std::string_view value, SynthEntry& entry) {
  // Collected aside and moved in only at the end, so a bad word leaves the entry's sizes as they
  // were.
  std::vector<long> sizes;
  for (std::string_view word : Words(value)) {
    long n = 0;
    if (!ReadNumber(word, 3, kMaxAnswerBytes, n)) return "'" + std::string(word) + "' is not " + Range(3, kMaxAnswerBytes);
    sizes.push_back(n);
  }
  if (sizes.empty()) return "the value is empty";
  entry.sizes = std::move(sizes);
  return {};
}

std::optional<int> HexByte(std::string_view word) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value, 16);
  if (word.size() != 2 || ec != std::errc() || ptr != end || value > 0x7F) return std::nullopt;
  return value;
}

// "42 19 00 08 00": a maker ID of one byte (or 00 and two more), then the
// family and the model, two bytes each. Several are separated by commas.
std::string ReadIdentities(std::string_view value, SynthEntry& entry) {
  for (std::string_view code : Words(value, ',')) {
    std::vector<uint8_t> bytes;
    for (std::string_view word : Words(code)) {
      const auto b = HexByte(word);
      if (!b) return "'" + std::string(word) + "' is not a data byte in hex";
      bytes.push_back(static_cast<uint8_t>(*b));
    }
    // A first byte of 00 announces a three-byte maker ID: 3 + 2 + 2 = 7 bytes, else 1 + 2 + 2 = 5.
    // So 42 19 00 08 00 passes, and 00 20 33 with only two bytes after it does not.
    const std::size_t wanted = !bytes.empty() && bytes.front() == 0 ? 7 : 5;
    if (bytes.size() != wanted) {
      return "an identity is the maker ID and four bytes of family and model (" +
             std::to_string(wanted) + " bytes)";
    }
    entry.identities.push_back(std::move(bytes));
  }
  return {};
}

std::string ReadConfidence(std::string_view value, SynthEntry& entry) {
  static const std::map<std::string_view, Confidence> words = {
      {"checked", Confidence::Checked}, {"one-source", Confidence::OneSource}, {"partly", Confidence::Partly}};
  const auto found = words.find(value);
  if (found == words.end()) return "not checked, one-source or partly";
  entry.confidence = found->second;
  return {};
}

// Built on the first call and kept from then on. Every name in kRequired must also be a key here:
// line() refuses unknown names, so finish() would find such a field missing from every entry.
const std::map<std::string_view, FieldReader>& Fields() {
  static const std::map<std::string_view, FieldReader> fields = {
      {"aliases", ReadAliases},
      {"maker", Text(&SynthEntry::maker)},
      {"model", Text(&SynthEntry::model)},
      {"holds", Text(&SynthEntry::holds)},
      {"request", ReadRequest},
      {"panel", Text(&SynthEntry::panel)},
      {"blocks", ReadBlocks},
      {"bytes", ReadSizes},
      {"header", ReadHeader},
      {"pause-ms", Number(&SynthPace::pauseAfterBlockMs, kMaxPaceMs)},
      {"chunk-bytes", Number(&SynthPace::chunkBytes, kMaxChunkBytes)},
      {"chunk-delay-ms", Number(&SynthPace::chunkDelayMs, kMaxPaceMs)},
      {"identity", ReadIdentities},
      {"source", Text(&SynthEntry::source)},
      {"confidence", ReadConfidence},
      {"note", Text(&SynthEntry::note)},
  };
  return fields;
}

// The fields an entry cannot do without.
constexpr const char* kRequired[] = {"maker", "model", "holds", "request", "blocks", "bytes", "header"};

// Has three states: before the first [key] (no current_, not skipping), inside an entry (current_
// set), and after a refused [key] (skipping_ set, no current_). Lines must come in the order of
// the text, and finish() must follow the last one.
class Reader {
 public:
  Reader(std::string origin, SynthTableText& out) : origin_(std::move(origin)), out_(out) {}

  void line(int number, std::string_view text) {
    text = Trimmed(text);
    if (text.empty() || text.front() == '#') return;
    if (text.front() == '[') {
      finish();
      startEntry(number, text);
      return;
    }
    if (skipping_) return;
    // Only the first '=' divides the line, so a value may hold more of them: "note = a=b" gives
    // the note "a=b".
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return refuse(number, "not 'field = value' nor '[key]'");
    const std::string_view name = Trimmed(text.substr(0, eq));
    const std::string_view value = Trimmed(text.substr(eq + 1));
    if (!current_) return refuse(number, "'" + std::string(name) + "' before any [key]");
    const auto field = Fields().find(name);
    if (field == Fields().end()) return refuse(number, "unknown field '" + std::string(name) + "'");
    if (!given_.insert(std::string(name)).second) return refuse(number, "'" + std::string(name) + "' given twice");
    const std::string why = field->second(value, *current_);
    if (!why.empty()) {
      // The field counts as not given again: a later line may still supply it, and a required one
      // is otherwise listed as missing. A lone "blocks = 0" thus brings two problems, one for its
      // own line and one for the [key] line.
      given_.erase(std::string(name));
      refuse(number, std::string(name) + ": " + why);
    }
  }

  void finish() {
    if (!current_) return;
    std::string missing;
    for (const char* field : kRequired) {
      if (!given_.contains(field)) missing += std::string(missing.empty() ? "" : ", ") + field;
    }
    if (!missing.empty()) {
      refuse(current_->line, "[" + current_->key + "] is left out: it lacks " + missing);
    } else {
      out_.entries.push_back(std::move(*current_));
    }
    current_.reset();
    given_.clear();
  }

 private:
  void startEntry(int number, std::string_view text) {
    // Set first, so that each early return below leaves the fields of the refused key to be
    // skipped; cleared once the key is accepted.
    skipping_ = true;
    if (text.back() != ']') return refuse(number, "a key is written [key]");
    // A lone "[" has already failed the test for ']', so the text holds at least two characters
    // and size() - 2 cannot wrap round.
    const std::string_view key = Trimmed(text.substr(1, text.size() - 2));
    if (!IsSynthKey(key)) return refuse(number, "[" + std::string(key) + "]: a key is lowercase letters and digits");
    // Keys stay taken for the whole text, even when finish() left their entry out, so a later
    // [key] of the same name is refused.
    if (!keys_.insert(std::string(key)).second) return refuse(number, "[" + std::string(key) + "] comes twice");
    skipping_ = false;
    current_.emplace();
    current_->key = std::string(key);
    current_->origin = origin_;
    current_->line = number;
  }

  void refuse(int number, const std::string& why) {
    out_.problems.push_back(origin_ + " line " + std::to_string(number) + ": " + why);
  }

  std::string origin_;
  SynthTableText& out_;
  std::optional<SynthEntry> current_;
  std::set<std::string> given_;
  std::set<std::string> keys_;
  // After a refused [key], its fields are skipped unnamed: the key's line
  // says what is wrong.
  bool skipping_ = false;
};

}  // namespace

// Compares with plain ranges, so the locale plays no part: capitals, hyphens and bytes above 7F
// are refused.
bool IsSynthKey(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

SynthTableText ParseSynthTable(std::string_view text, const std::string& origin) {
  SynthTableText out;
  Reader reader(origin, out);
  int number = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines are counted too, which keeps the numbers in the problems equal to
    // those an editor shows.
    reader.line(++number, text.substr(i, end - i));
    i = end + 1;
  }
  // No [key] line follows the last entry, so without this call it would be lost.
  reader.finish();
  return out;
}

}  // namespace telvano
