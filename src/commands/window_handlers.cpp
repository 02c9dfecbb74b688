#include "commands/window_handlers.h"

#include <optional>
#include <string>

#include "commands/dump_commands.h"
#include "commands/memory_write_command.h"
#include "commands/port_opening.h"
#include "commands/sysex_file_commands.h"
#include "commands/test_command.h"
#include "sysex/typed_messages.h"
#include "transfer/port_open_check.h"
#include "transfer/test_transmission.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

constexpr const char* kDefaultExtension = "syx";

}  // namespace

void Button_OpenClick(TransferContext& ctx) { OpenOrClosePort(ctx); }

void Button2Click(TransferContext& ctx) { ArmDump(ctx); }

void Bt_LoadClick(TransferContext& ctx, WindowOps& window) {
  if (RefusedWhileTestRuns(ctx)) return;
  if (!RequirePortOpen(ctx)) return;
  ctx.events.logCleared();
  const std::optional<std::string> chosen = window.chooseOpenFile(kSysExFileFilter, "");
  if (chosen) LoadSysExFile(ctx, *chosen);
}

void Button1Click(TransferContext& ctx, WindowOps& window) {
  if (!MaySaveDump(ctx)) return;
  // A cancel keeps the dump: it may be the only copy of the synthesizer's
  // memory.
  const std::optional<std::string> chosen =
      window.chooseSaveFile(kSysExFileFilter, kDefaultExtension);
  if (chosen) SaveDump(ctx, *chosen);
}

void Bt_StoreClick(TransferContext& ctx, WindowOps& window) {
  if (!ctx.options.verifyAfterWrite) {
    WriteToMemory(ctx);
    return;
  }
  // The check asks with the request typed for a dump: checked before
  // anything is written, so that a write is never left unverified by a
  // typing slip.
  const TypedMessages typed = ReadTypedMessages(window.text(Control::Edit_Data));
  if (typed.kind != TypedMessages::Kind::SysEx) {
    ctx.log(kVerifyNeedsRequest);
    ctx.events.alert();
    return;
  }
  const VerifyRequest verify{typed.bytes, kWindowVerifyTimeoutMs};
  WriteToMemory(ctx, &verify);
}

bool Button_SendClick(TransferContext& ctx, WindowOps& window) {
  return SendTest(ctx, window.text(Control::Edit_Data)).sent();
}

void Timer1Timer(TransferContext& ctx) { TimerTick(ctx); }

}  // namespace telvano
