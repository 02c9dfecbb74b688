// The tool's start: the engine first, then the application with its title,
// the main window (which reads the settings, lists the ports and installs the
// serial handler), the hidden about window, and the message loop. The engine
// outlives the windows.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "files/preferences_file.h"
#include "files/settings_file.h"
#include "serial/port_probe.h"
#include "serial/tserial_event.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "ui/about_box.h"
#include "ui/command_line.h"
#include "ui/app_icon.h"
#include "ui/com_main_form.h"
#include "ui/guarded_call.h"

namespace telvano {

namespace {

// The tool's record of its work lives as long as the program, in static data:
// its buffer is too big for a stack.
TransferState TheTransferState;
TransferOptions TheTransferOptions;

int RunApplication(Tserial_event& engine, SettingsFile& settings, int argc, char** argv) {
  QApplication app(argc, argv);
  // The name of the task-bar entry. (No display name: Qt would append it to
  // the window's caption.)
  QApplication::setApplicationName(QStringLiteral("TELVANO"));
  QApplication::setWindowIcon(AppIcon());
  // Lets Wayland desktops match the window to telvano.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("telvano"));

  try {
    PreferencesFile preferences(settings);
    TForm1 form({TheTransferState, TheTransferOptions, engine, settings, &ListPortChoices, nullptr, &preferences});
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

// --help, --version and mistakes are answered before anything is made: no
// display, engine or settings are needed for them. Returns the exit status,
// or -1 when the tool is to start.
int AnswerCommandLine(int argc, char** argv) {
  const CommandLineChoice choice = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (choice.action) {
    case CommandLineChoice::Action::Run: return -1;
    case CommandLineChoice::Action::Help: std::fputs(UsageText().c_str(), stdout); return 0;
    case CommandLineChoice::Action::Version:
      std::printf("%s\n", VersionLine().c_str());
      return 0;
    case CommandLineChoice::Action::Usage:
      std::fprintf(stderr, "telvano: unknown option '%s'\n%s", choice.offending.c_str(),
                   UsageText().c_str());
      return kUsageExitStatus;
  }
  return -1;
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  if (const int status = AnswerCommandLine(argc, argv); status >= 0) return status;
  Tserial_event engine;
  SettingsFile settings(UserConfigDirectory());
  return RunApplication(engine, settings, argc, argv);
}
