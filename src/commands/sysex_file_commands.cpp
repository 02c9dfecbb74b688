#include "commands/sysex_file_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/file_failure_text.h"
#include "files/file_kind.h"
#include "files/replace_file.h"
#include "files/sysex_file_reader.h"
#include "transfer/dump_report.h"
#include "transfer/port_open_check.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"

namespace telvano {

namespace {

void RefuseFile(TransferContext& ctx, const FileResult& failure) {
  ctx.log(FileFailureLine(failure));
  ctx.events.alert();
}

}  // namespace

FileResult LoadSysExFile(TransferContext& ctx, const std::string& path) {
  TransferState& s = ctx.state;

  // A refused file leaves the current data and every control as they were.
  // Its length is learnt before anything reaches the buffer: one byte past
  // the limit at most, for a file that reports no size.
  SysExFileReader file;
  FileResult opened = file.open(path);
  if (opened.ok()) opened = file.measure(static_cast<std::size_t>(MaxDumpLength) + 1);
  if (!opened.ok()) {
    RefuseFile(ctx, opened);
    return opened;
  }

  ctx.events.statusShown("File to send: " + path + " ");
  ctx.events.commandsAvailable(false);

  // The length is tested before anything reaches DataBuffer, so a file can
  // never run past its end.
  if (file.length() > static_cast<std::size_t>(MaxDumpLength)) {
    ctx.events.errorShown("       File too big !  (max 1.44 MB)  ");
    ResetTransfer(ctx, ResetVariant::TooBig);
    return FileResult::Refused(FileStep::Load, path, FileCause::TooBig);
  }

  // From here on received bytes are thrown away, so none can mix with the
  // file's bytes in the buffer.
  s.DataLength = 0;
  s.SendMode = true;

  std::size_t got = 0;
  const FileResult read = file.readInto(s.DataBuffer.data(), got);
  if (!read.ok()) {
    // Half a file must not be sent to the synthesizer: report, and leave an
    // empty buffer with every command available, as after a save.
    RefuseFile(ctx, read);
    s.SendMode = false;
    ResetTransfer(ctx, ResetVariant::Save);
    return read;
  }
  s.DataLength = static_cast<int32_t>(got);
  s.DumpUnsaved = false;  // a file's bytes have a copy: the file

  ctx.log(" File " + path + " has been read. ( L: " + std::to_string(s.DataLength) + " ) ");
  LogSysexSummary(ctx.events, s.DataBuffer.data(), s.DataLength);
  s.DataCursor = 0;
  s.Progress = s.DataLength;  // what "Write to memory" still has to send
  ctx.events.alert();
  ctx.loop.processPendingWork();

  ctx.events.commandAvailable(Command::LoadFile, true);
  ctx.events.commandAvailable(Command::WriteToMemory, true);
  return FileResult::Done();
}

bool MaySaveDump(TransferContext& ctx) {
  if (RefusedWhileTestRuns(ctx)) return false;
  if (ctx.state.DataLength == 0) {
    ctx.log(" First perform function 'Memory Dump' ! ");
    ctx.events.alert();
    return false;
  }
  return true;
}

FileResult SaveDump(TransferContext& ctx, const std::string& path) {
  TransferState& s = ctx.state;

  // A device node, a pipe or a folder is never replaced by a regular file,
  // nor is a loop of links, which leads to no file at all.
  int kindError = 0;
  const FileKind kind = KindOfFile(path, kindError);
  FileResult refused;
  if (kind == FileKind::Folder) refused = FileResult::Failed(FileStep::Save, path, EISDIR);
  if (kind == FileKind::Other) {
    refused = FileResult::Refused(FileStep::Save, path, FileCause::NotRegular);
  }
  if (kind == FileKind::Missing && kindError == ELOOP) {
    refused = FileResult::Failed(FileStep::Save, path, ELOOP);
  }
  if (!refused.ok()) {
    RefuseFile(ctx, refused);
    return refused;
  }

  // A link whose file is not there yet is still a name in use, and the save
  // would write where it points.
  if (kind != FileKind::Missing || IsSymbolicLink(path)) {
    ctx.events.alert();
    if (!ctx.questions.ask(Question::ReplaceFile, "This file already exists, overwrite?")) {
      return FileResult::Refused(FileStep::Save, path, FileCause::Exists);
    }
  }

  const FileResult saved = ReplaceFileContents(
      path, std::span<const uint8_t>(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength)));
  if (!saved.ok()) {
    RefuseFile(ctx, saved);
    return saved;
  }

  ctx.log(" File " + path + " has been saved. ");
  ctx.events.alert();
  ctx.loop.processPendingWork();
  ResetTransfer(ctx, ResetVariant::Save);
  return saved;
}

}  // namespace telvano
