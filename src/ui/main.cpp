// The tool's start: the engine first, then the application with its title,
// the main window (which reads the settings, lists the ports and installs the
// serial handler), the hidden about window, and the message loop. The engine
// outlives the windows.
#include <QApplication>
#include <exception>

#include "files/settings_file.h"
#include "serial/port_probe.h"
#include "serial/tserial_event.h"
#include "transfer/transfer_state.h"
#include "ui/about_box.h"
#include "ui/app_icon.h"
#include "ui/com_main_form.h"
#include "ui/guarded_call.h"

namespace {

// Static data for the program's whole life, as the tool's record of its work
// always was; its buffer is too big for a stack.
TransferState TheTransferState;

int RunApplication(Tserial_event& engine, SettingsFile& settings, int argc, char** argv) {
  QApplication app(argc, argv);
  // The name of the task-bar entry. (No display name: Qt would append it to
  // the window's caption.)
  QApplication::setApplicationName(QStringLiteral("TELVANO"));
  QApplication::setWindowIcon(AppIcon());

  try {
    TForm1 form({TheTransferState, engine, settings, &ListSerialPorts, nullptr});
    TAboutBox about(&form);
    form.setAboutBox(&about);
    form.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown error");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Tserial_event engine;
  SettingsFile settings;
  return RunApplication(engine, settings, argc, argv);
}
