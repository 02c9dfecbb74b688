#pragma once

#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/preferences_file.h"
#include "files/settings_file.h"
#include "ui/port_combo_box.h"
#include "support/fake_serial_link.h"
#include "support/temp_folder.h"
#include "transfer/transfer_state.h"
#include "ui/com_main_form.h"
#include "ui/log_pane.h"
#include "ui/qt_ui_executor.h"
#include "qt_test_app.h"

namespace telvano {

// Dialogs that answer from scripted queues instead of a user; an empty queue
// means Cancel or No. What each was asked is kept.
class StubDialogs final : public UserDialogs {
 public:
  struct Record {
    std::vector<QString> errors, questions;
    std::vector<QStringList> openFilters, saveFilters;
    std::vector<QString> openNames, saveNames, saveSuffixes;
    std::vector<QString> folders;  // where each file dialog started
    std::deque<std::optional<QString>> openAnswers, saveAnswers;
    std::deque<bool> yesNoAnswers;
  };
  explicit StubDialogs(std::shared_ptr<Record> record) : r_(std::move(record)) {}

  void showError(QWidget*, const QString& text) override { r_->errors.push_back(text); }
  bool askYesNo(QWidget*, const QString& text) override {
    r_->questions.push_back(text);
    if (r_->yesNoAnswers.empty()) return false;
    bool answer = r_->yesNoAnswers.front();
    r_->yesNoAnswers.pop_front();
    return answer;
  }
  std::optional<QString> chooseOpenFile(QWidget*, const QStringList& filters,
                                        const QString& name, const QString& folder) override {
    r_->folders.push_back(folder);
    r_->openFilters.push_back(filters);
    r_->openNames.push_back(name);
    return next(r_->openAnswers);
  }
  std::optional<QString> chooseSaveFile(QWidget*, const QStringList& filters,
                                        const QString& suffix, const QString& name,
                                        const QString& folder) override {
    r_->folders.push_back(folder);
    r_->saveFilters.push_back(filters);
    r_->saveSuffixes.push_back(suffix);
    r_->saveNames.push_back(name);
    return next(r_->saveAnswers);
  }

 private:
  static std::optional<QString> next(std::deque<std::optional<QString>>& q) {
    if (q.empty()) return std::nullopt;
    // Taken out as a plain QString: copying the optional itself makes GCC
    // warn about a maybe-uninitialized member where it inlines this.
    const bool cancelled = !q.front().has_value();
    const QString answer = cancelled ? QString() : *q.front();
    q.pop_front();
    if (cancelled) return std::nullopt;
    return answer;
  }
  std::shared_ptr<Record> r_;
};

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A main window on an engine of the test's choosing, with a fake port list
// and stubbed dialogs, made in a temporary current folder. The settings file
// may be put there before makeForm().
template <class Engine = FakeSerialLink>
struct FormHarness {
  FormHarness() { TestApp(); }
  // Closing stops an engine that a test left running, as the window's close
  // box does.
  ~FormHarness() {
    if (form) form->close();
  }

  // Its own current folder: the settings file lives in the folder that is
  // current at start-up.
  TempCurrentFolder folder{"telvano-ui"};
  std::unique_ptr<TransferState> state = std::make_unique<TransferState>();
  TransferOptions options;
  Engine engine;
  SettingsFile settings;
  std::vector<std::string> ports{"ttyUSB0", "ttyUSB1", "ttyS0"};
  // Descriptions of some of the ports, by name.
  std::map<std::string, std::string> descriptions;
  // How often the window asked for the list.
  int listings = 0;
  std::shared_ptr<StubDialogs::Record> dialogs = std::make_shared<StubDialogs::Record>();
  std::unique_ptr<TForm1> form;
  // Set before makeForm() to have the file dialogs remember their folder.
  PreferencesFile* preferences = nullptr;

  TForm1& makeForm() {
    form = std::make_unique<TForm1>(TForm1::Services{
        *state, options, engine, settings, [this] { return choices(); }, std::make_unique<StubDialogs>(dialogs),
        preferences});
    return *form;
  }

  std::vector<PortChoice> choices() {
    ++listings;
    std::vector<PortChoice> out;
    for (const std::string& name : ports) {
      const auto found = descriptions.find(name);
      out.push_back({name, found == descriptions.end() ? "" : found->second});
    }
    return out;
  }

  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (const QString& line : form->Memo->lines()) out.push_back(line.toStdString());
    return out;
  }
  bool logHas(const std::string& line) const {
    const auto lines = log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // As the user types into the port box.
  void typePortName(const QString& text) {
    form->ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(form->ComboBox1->lineEdit(), text);
  }
};

}  // namespace telvano
