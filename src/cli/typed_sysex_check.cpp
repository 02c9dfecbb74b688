/*
 * Passes typed text on as bytes only when ReadTypedMessages() takes it for SysEx; otherwise one
 * message is said and nullopt returned.
 */
#include "cli/typed_sysex_check.h"

#include "cli/port_session.h"
#include "sysex/typed_messages.h"

namespace telvano {

std::optional<std::vector<uint8_t>> SysExOnly(const std::string& text,
                                              const std::string& refusedLead,
                                              const std::string& notSysEx) {
  const TypedMessages typed = ReadTypedMessages(text);
  if (typed.kind == TypedMessages::Kind::Refused) {
    Say(refusedLead + typed.reason);
    return std::nullopt;
  }
  // Readable text of another kind carries no refusal to quote, so the caller's own sentence is
  // said.
  if (typed.kind != TypedMessages::Kind::SysEx) {
    Say(notSysEx);
    return std::nullopt;
  }
  return typed.bytes;
}

}  // namespace telvano
