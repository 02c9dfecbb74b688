#pragma once

#include <QString>

#include "commands/window_ops.h"

class QTimer;
class QWidget;

namespace telvano {

class PreferencesFile;
class QtUiExecutor;
class TForm1;
class UserDialogs;

// The window operations carried out on the Qt main window. Setting a check
// box or the radio group from here runs its click handler when the value
// changes, as a user's click would; setting the port box's text runs no
// change handler.
class QtWindowOps final : public WindowOps {
 public:
  // With preferences, the file dialogs start in the folder used last (or
  // the home folder) and remember the folder of each file chosen; without,
  // they start where Qt puts them.
  QtWindowOps(TForm1& form, QtUiExecutor& executor, UserDialogs& dialogs,
              PreferencesFile* preferences = nullptr);

  void appendLog(const std::string& line) override;
  void clearLog() override;
  void setText(Control control, const std::string& text) override;
  std::string text(Control control) override;
  void setEnabled(Control control, bool enabled) override;
  bool isChecked(Control control) override;
  void setChecked(Control control, bool checked) override;
  int itemIndex(Control control) override;
  void setItemIndex(Control control, int index) override;
  void setChoiceList(Control control, const std::vector<ChoiceItem>& items) override;
  int value(Control control) override;
  void setValue(Control control, int value) override;
  void setPortList(const std::vector<PortChoice>& choices) override;
  void setPortLamp(bool lit) override;
  void setProgress(long done, long total) override;
  void beep() override;
  void showError(const std::string& text) override;
  bool askYesNo(const std::string& text) override;
  std::optional<std::string> chooseOpenFile(const std::string& filter,
                                            const std::string& fileName) override;
  std::optional<std::string> chooseSaveFile(const std::string& filter,
                                            const std::string& defaultExt) override;
  bool fileExists(const std::string& path) override;
  std::optional<PaceChoice> chooseWritePace(PaceChoice current) override;
  void processPendingWork() override;
  void pause(int milliseconds) override;
  void runAfter(int milliseconds, std::function<void()> task) override;

 private:
  QWidget* widget(Control control) const;
  QString dialogFolder() const;
  void rememberFolderOf(const QString& chosen);

  TForm1& form_;
  QtUiExecutor& executor_;
  UserDialogs& dialogs_;
  PreferencesFile* preferences_;
  // The save dialog offers the name chosen last time again.
  QString lastSaveName_;
  // runAfter's timer, made on first use, and its waiting task.
  QTimer* afterTimer_ = nullptr;
  std::function<void()> afterTask_;
};

}  // namespace telvano
