#include "commands/test_command.h"

#include <functional>

#include "commands/memory_write_command.h"
#include "sysex/typed_messages.h"
#include "transfer/port_open_check.h"
#include "transfer/test_transmission.h"

namespace telvano {

namespace {

// `typed` is read from `text` (the field's text), or made from bytes given
// whole (with no text).
SendOutcome Send(TransferContext& ctx, const std::function<TypedMessages()>& read,
                 const std::string& text) {
  using Result = SendOutcome::Result;
  TransferState& s = ctx.state;
  if (s.TestBusy) return {Result::Refused};
  if (!RequirePortOpen(ctx)) return {Result::Refused};
  ctx.loop.processPendingWork();
  if (PortLostMeanwhile(ctx, "nothing sent.")) return {Result::PortLost};

  const TypedMessages typed = read();
  if (typed.kind == TypedMessages::Kind::Refused) {
    ctx.log(" Not sent: " + typed.reason + " ");
    ctx.events.alert();
    return {Result::Refused};
  }
  // A capture waiting for its dump takes a request for it, which the
  // synthesizer answers with the dump; other traffic would only confuse it.
  if (s.DumpArmed && !s.TransferDone && typed.kind != TypedMessages::Kind::SysEx) {
    ctx.log(kOnlyRequestWhileArmed);
    ctx.events.alert();
    return {Result::Refused};
  }

  const bool sent = TransmitTest(ctx, typed, text);

  if (s.WriteQueued) {
    s.WriteQueued = false;
    WriteToMemory(ctx);
  }
  if (sent) return {Result::Sent};
  return {s.PortOpen ? Result::NotTaken : Result::PortLost};
}

}  // namespace

SendOutcome SendTest(TransferContext& ctx, const std::string& text) {
  return Send(ctx, [&text] { return ReadTypedMessages(text); }, text);
}

SendOutcome SendSysEx(TransferContext& ctx, const std::vector<uint8_t>& messages) {
  return Send(ctx, [&messages] { return TypedMessages{TypedMessages::Kind::SysEx, messages, {}}; },
              {});
}

SendOutcome PlayTestChord(TransferContext& ctx) {
  return Send(ctx, [] { return TypedMessages{}; }, {});
}

}  // namespace telvano
