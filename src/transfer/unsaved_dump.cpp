/*
 * Guards an unsaved dump: the user is asked only when the state marks the dump unsaved and it
 * holds at least one byte.
 */
#include "transfer/unsaved_dump.h"

namespace telvano {

std::string UnsavedDumpQuestion(int32_t dumpBytes) {
  return "The memory dump (" + std::to_string(dumpBytes) +
         " bytes) has not been saved and will be lost. Continue?";
}

bool ConfirmDropUnsavedDump(TransferContext& ctx) {
  const TransferState& s = ctx.state;
  if (!s.DumpUnsaved || s.DataLength == 0) return true;
  return ctx.questions.ask(Question::DropUnsavedDump, UnsavedDumpQuestion(s.DataLength));
}

}  // namespace telvano
