#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace telvano {

// The modal dialogs of the main window. The window asks for them through this
// interface so that tests can answer in place of a user.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // Caption "Error", the error icon, an OK button.
  virtual void showError(QWidget* parent, const QString& text) = 0;
  // Yes and No, an empty caption, no icon. True for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
  // The chosen file's full path, or nothing when cancelled. Both file
  // dialogs open in `folder` (when not empty) unless fileName is a path.
  virtual std::optional<QString> chooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                                                const QString& fileName,
                                                const QString& folder) = 0;
  // The save dialog offers fileName (the name chosen last time) and adds
  // defaultSuffix to a name typed without one. It does not ask about
  // overwriting: the save command asks itself.
  virtual std::optional<QString> chooseSaveFile(QWidget* parent, const QStringList& nameFilters,
                                                const QString& defaultSuffix,
                                                const QString& fileName,
                                                const QString& folder) = 0;
  // The write's chunk size and delay after each chunk, starting from the
  // current ones; nothing when cancelled. Tests that do not script it
  // cancel.
  struct PaceFigures {
    int chunkBytes;
    int chunkDelayMs;
  };
  virtual std::optional<PaceFigures> chooseWritePace(QWidget* parent, PaceFigures current) {
    (void)parent;
    (void)current;
    return std::nullopt;
  }
};

// The real dialogs: QMessageBox and QFileDialog.
class QtUserDialogs final : public UserDialogs {
 public:
  void showError(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& text) override;
  std::optional<QString> chooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                                        const QString& fileName, const QString& folder) override;
  std::optional<QString> chooseSaveFile(QWidget* parent, const QStringList& nameFilters,
                                        const QString& defaultSuffix, const QString& fileName,
                                        const QString& folder) override;
  std::optional<PaceFigures> chooseWritePace(QWidget* parent, PaceFigures current) override;
};

}  // namespace telvano
