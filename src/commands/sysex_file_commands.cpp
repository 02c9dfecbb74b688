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

constexpr const char* kDefaultExtension = "syx";

void RefuseFile(WindowOps& w, const FileResult& failure) {
  w.appendLog(FileFailureLine(failure));
  w.beep();
}

}  // namespace

void Bt_LoadClick(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;

  if (RefusedWhileTestRuns(ctx)) return;
  if (!RequirePortOpen(ctx)) return;
  w.clearLog();

  std::optional<std::string> chosen = w.chooseOpenFile(kSysExFileFilter, "");
  if (!chosen) return;
  const std::string& path = *chosen;

  // A refused file leaves the current data and every control as they were.
  // Its length is learnt before anything reaches the buffer: one byte past
  // the limit at most, for a file that reports no size.
  SysExFileReader file;
  FileResult opened = file.open(path);
  if (opened.ok()) opened = file.measure(static_cast<std::size_t>(MaxDumpLength) + 1);
  if (!opened.ok()) {
    RefuseFile(w, opened);
    return;
  }

  w.setText(Control::Label4, "File to send: " + path + " ");
  w.setCommandControlsEnabled(false);

  // The length is tested before anything reaches DataBuffer, so a file can
  // never run past its end.
  if (file.length() > static_cast<std::size_t>(MaxDumpLength)) {
    w.showError("       File too big !  (max 1.44 MB)  ");
    ResetTransfer(ctx, ResetVariant::TooBig);
    return;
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
    RefuseFile(w, read);
    s.SendMode = false;
    ResetTransfer(ctx, ResetVariant::Save);
    return;
  }
  s.DataLength = static_cast<int32_t>(got);
  s.DumpUnsaved = false;  // a file's bytes have a copy: the file

  w.appendLog(" File " + path + " has been read. ( L: " + std::to_string(s.DataLength) +
              " ) ");
  LogSysexSummary(w, s.DataBuffer.data(), s.DataLength);
  s.DataCursor = 0;
  s.Progress = s.DataLength;  // what "Write to memory" still has to send
  w.beep();
  w.processPendingWork();

  w.setEnabled(Control::Bt_Load, true);
  w.setEnabled(Control::Bt_Store, true);
}

void Button1Click(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;

  if (RefusedWhileTestRuns(ctx)) return;
  if (s.DataLength == 0) {
    w.appendLog(" First perform function 'Memory Dump' ! ");
    w.beep();
    return;
  }

  // A cancel, a refused overwrite and a failed write all keep the dump: it
  // may be the only copy of the synthesizer's memory.
  std::optional<std::string> chosen = w.chooseSaveFile(kSysExFileFilter, kDefaultExtension);
  if (!chosen) return;
  const std::string& path = *chosen;

  // A device node, a pipe or a folder is never replaced by a regular file,
  // nor is a loop of links, which leads to no file at all.
  int kindError = 0;
  const FileKind kind = KindOfFile(path, kindError);
  if (kind == FileKind::Folder) {
    RefuseFile(w, FileResult::Failed(FileStep::Save, path, EISDIR));
    return;
  }
  if (kind == FileKind::Other) {
    RefuseFile(w, FileResult::Refused(FileStep::Save, path, FileCause::NotRegular));
    return;
  }
  if (kind == FileKind::Missing && kindError == ELOOP) {
    RefuseFile(w, FileResult::Failed(FileStep::Save, path, ELOOP));
    return;
  }

  // fileExists() follows links; a link whose file is not there yet is still
  // a name in use, and the save would write where it points.
  if (w.fileExists(path) || IsSymbolicLink(path)) {
    w.beep();
    if (!w.askYesNo("This file already exists, overwrite?")) return;
  }

  const FileResult saved = ReplaceFileContents(
      path, std::span<const uint8_t>(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength)));
  if (!saved.ok()) {
    RefuseFile(w, saved);
    return;
  }

  w.appendLog(" File " + path + " has been saved. ");
  w.beep();
  w.processPendingWork();
  ResetTransfer(ctx, ResetVariant::Save);
}

}  // namespace telvano
