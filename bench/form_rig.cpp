/*
 * Drives the real main window from a benchmark by setting its widgets and clicking its buttons.
 * The constructor builds the form on the given engine and shows it; openPort() and closePort()
 * then click Button_Open and serve the event loop until the shared state or the log shows the
 * result. The engine is held by reference and must outlive the rig.
 */
#include "form_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "ui/log_pane.h"

namespace telvano {

namespace bench {
namespace {

// The form owns this object, while the script is shared with the rig, so a benchmark can queue
// answers and read the errors after the form is built.
class ScriptedDialogs final : public UserDialogs {
 public:
  explicit ScriptedDialogs(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}

  void showError(QWidget*, const QString& text) override { script_->errors.push_back(text); }
  bool askYesNo(QWidget*, const QString&) override { return false; }
  std::optional<QString> chooseOpenFile(QWidget*, const QStringList&, const QString&,
                                        const QString&) override {
    // Answers are used up in order, one a call; an empty queue acts as Cancel.
    if (script_->openAnswers.empty()) return std::nullopt;
    QString answer = script_->openAnswers.front();
    script_->openAnswers.pop_front();
    return answer;
  }
  std::optional<QString> chooseSaveFile(QWidget*, const QStringList&, const QString&,
                                        const QString&, const QString&) override {
    return std::nullopt;
  }

 private:
  std::shared_ptr<DialogScript> script_;
};

}  // namespace

FormRig::FormRig(SerialLink& engine, const char* tag) : folder_(tag) {
  App();
  // No port list: the benchmarks type the simulator's path.
  form_ = std::make_unique<TForm1>(TForm1::Services{
      *state_, options_, engine, settings_, [] { return std::vector<PortChoice>{}; },
      std::make_unique<ScriptedDialogs>(dialogs_)});
  form_->show();
  ServeFor(0.2);  // the first paint, as at the tool's start
}

FormRig::~FormRig() {
  // Closing waits for the engine's report, which needs the event loop and the form still alive.
  if (state_->PortOpen) closePort();
  // As the close box does: stops a connection left running.
  form_->close();
  form_.reset();
}

void FormRig::tickVirtualCom() {
  // A click toggles the box, so clicking one already ticked would clear it.
  if (!form_->CheckBox1->isChecked()) form_->CheckBox1->click();
}

void FormRig::tickMultiBlocks() {
  if (!form_->CheckBox2->isChecked()) form_->CheckBox2->click();
}

bool FormRig::openPort(const std::string& path, double limitSeconds) {
  form_->ComboBox1->setEditText(QString::fromStdString(path));
  form_->ComboBox1Change();
  form_->Button_Open->click();
  // PortOpen still false right after the click means the opening failed, so there is no wait for
  // the time limit.
  if (!state_->PortOpen) return false;
  return ServeUntil([&] { return logHas(" Connected !") && !state_->Settling; }, limitSeconds);
}

bool FormRig::closePort(double limitSeconds) {
  // With no port open the same button would open one, hence the early return.
  if (!state_->PortOpen) return true;
  form_->Button_Open->click();
  return ServeUntil([&] { return state_->LinkClosed.load(); }, limitSeconds);
}

bool FormRig::logHas(const std::string& line) const {
  const QString wanted = QString::fromStdString(line);
  return form_->Memo->lines().contains(wanted);
}

}  // namespace bench

}  // namespace telvano
