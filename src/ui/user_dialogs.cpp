/*
 * Answers the window's questions with modal Qt dialogs that live on the stack for one call. Each
 * method sets up its dialog, blocks in exec() while a nested event loop runs, and turns the
 * outcome into a plain value; a cancelled choice comes back as nullopt.
 */
#include "ui/user_dialogs.h"

#include "ui/write_pace_dialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace telvano {

void QtUserDialogs::showError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
  box.exec();
}

bool QtUserDialogs::askYesNo(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  // Closing the box any other way counts as No.
  return box.exec() == QMessageBox::Yes;
}

namespace {

std::optional<QString> RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace

std::optional<QString> QtUserDialogs::chooseOpenFile(QWidget* parent,
                                                     const QStringList& nameFilters,
                                                     const QString& fileName,
                                                     const QString& folder) {
  QFileDialog dialog(parent);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(nameFilters);
  // Comes after setDirectory(), because a fileName with a path moves the dialog to that path's
  // folder and has to win.
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  return RunFileDialog(dialog);
}

std::optional<QString> QtUserDialogs::chooseSaveFile(QWidget* parent,
                                                     const QStringList& nameFilters,
                                                     const QString& defaultSuffix,
                                                     const QString& fileName,
                                                     const QString& folder) {
  QFileDialog dialog(parent);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Lets the user type the name of a file that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters);
  // With the suffix "txt", a typed "dump" comes back as "dump.txt", while a name that has a suffix
  // keeps it.
  dialog.setDefaultSuffix(defaultSuffix);
  // The save command asks its own question before it overwrites a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  return RunFileDialog(dialog);
}

std::optional<UserDialogs::PaceFigures> QtUserDialogs::chooseWritePace(QWidget* parent,
                                                                       PaceFigures current) {
  WritePaceDialog dialog(parent, current.chunkBytes, current.chunkDelayMs);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Read only after OK, since the spin boxes keep edited figures on Cancel too.
  return PaceFigures{dialog.chunkBytes(), dialog.chunkDelayMs()};
}

}  // namespace telvano
