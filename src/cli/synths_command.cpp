/*
 * Prints the instrument table on standard output, as one text line for each entry or as a single
 * JSON array. RunSynths() loads the table, lets EntryLine() or EntryJson() render each entry, and
 * gathers everything in one string before it writes. Problems found while loading go to standard
 * error, so they do not mix with the JSON.
 */
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/exit_status.h"
#include "cli/json_text.h"
#include "cli/synth_choice.h"
#include "sysex/hex_bytes.h"

namespace telvano {

namespace {

// The items must be JSON already: they are joined as they are, without quoting. No items give
// "[]".
std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + items[i];
  return out + "]";
}

// The request as the table writes it; of several messages, the first and
// their count ("--json" has them all).
std::string RequestShown(const BytePattern& request) {
  const std::string text = request.text();
  std::size_t messages = 0;
  // Each F7 counts as the end of a message: "F0 43 F7 F0 44 F7" has them at 6 and 15, so it is
  // shown as "F0 43 F7 ... (2 messages)".
  for (std::size_t at = text.find("F7"); at != std::string::npos; at = text.find("F7", at + 2)) ++messages;
  // Past this point an F7 is certain, so the find() below cannot fail.
  if (messages <= 1) return text;
  return text.substr(0, text.find("F7") + 2) + " ... (" + std::to_string(messages) + " messages)";
}

std::string EntryLine(const SynthEntry& e) {
  std::string line = e.key + "\t" + e.maker + " " + e.model + ": " + AnswerDescription(e) + "; ";
  line += e.request ? "asks " + RequestShown(*e.request) : std::string("no request: started on the panel");
  // Only the exceptions are marked: a checked, built-in entry ends without brackets.
  if (e.confidence != Confidence::Checked) line += std::string(" [") + ConfidenceWord(e.confidence) + "]";
  if (e.origin != kBuiltInSynthOrigin) line += " [" + e.origin + "]";
  return line + "\n";
}

std::string EntryJson(const SynthEntry& e) {
  std::vector<std::string> aliases;
  for (const std::string& alias : e.aliases) aliases.push_back(JsonString(alias));
  std::vector<std::string> sizes;
  for (long size : e.sizes) sizes.push_back(std::to_string(size));
  std::vector<std::string> identities;
  for (const auto& code : e.identities) {
    identities.push_back(JsonString(TrimmedHex(code)));
  }
  // The value goes in unquoted, so that numbers, lists and null keep their JSON type; text has to
  // pass through JsonString() first.
  const auto field = [](const char* name, const std::string& value) {
    return std::string("\"") + name + "\": " + value;
  };
  // An entry without a request gets null there, not an empty string.
  std::vector<std::string> fields = {
      field("key", JsonString(e.key)),
      field("aliases", JsonList(aliases)),
      field("maker", JsonString(e.maker)),
      field("model", JsonString(e.model)),
      field("holds", JsonString(e.holds)),
      field("request", e.request ? JsonString(e.request->text()) : "null"),
      field("panel", JsonString(e.panel)),
      field("channel", JsonString(ChannelMeaning(e))),
      field("blocks", std::to_string(e.blocks)),
      field("bytes", std::to_string(e.expectedBytes())),
      field("sizes", JsonList(sizes)),
      field("header", JsonString(e.header.text())),
      field("pause_ms", std::to_string(e.pace.pauseAfterBlockMs)),
      field("chunk_bytes", std::to_string(e.pace.chunkBytes)),
      field("chunk_delay_ms", std::to_string(e.pace.chunkDelayMs)),
      field("identity", JsonList(identities)),
      field("source", JsonString(e.source)),
      field("confidence", JsonString(ConfidenceWord(e.confidence))),
      field("note", JsonString(e.note)),
      field("origin", JsonString(e.origin)),
  };
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : ", ") + fields[i];
  return out + "}";
}

}  // namespace

std::string TrimmedHex(std::span<const uint8_t> bytes) {
  const std::string hex = HexBytes(bytes.data(), static_cast<int>(bytes.size()));
  // Drops the first character of HexBytes()'s text. The empty case is kept apart because substr(1)
  // on an empty string throws.
  return hex.empty() ? hex : hex.substr(1);
}

int RunSynths(const CliRequest& request) {
  const SynthTable table = LoadCliSynthTable();
  std::string out;
  if (request.json) {
    out = "[";
    for (std::size_t i = 0; i < table.entries().size(); ++i) {
      // The separator comes before each entry, so no comma follows the last one.
      out += (i == 0 ? "\n  " : ",\n  ") + EntryJson(table.entries()[i]);
    }
    // An empty table gives "[]" on one line.
    out += table.entries().empty() ? "]\n" : "\n]\n";
  } else {
    for (const SynthEntry& entry : table.entries()) out += EntryLine(entry);
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
  return kExitDone;
}

}  // namespace telvano
