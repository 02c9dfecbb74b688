#include "ui/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "telvano_version.h"

namespace telvano {

namespace {

// QGuiApplication's and QApplication's own options. Those in the first list
// take the next argument as their value (or "=value"); Qt takes them with one
// dash or two.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowtitle", "qwindowicon", "style", "stylesheet", "session", "display",
    "geometry", "title", "name", "qmljsdebugger"};
constexpr std::array<std::string_view, 7> kQtFlags = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability", "qwindowalwaysontop"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// "-style" and "--style" both name "style"; anything else gives "".
std::string_view OptionName(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return {};
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  return argument.substr(0, argument.find('='));
}

}  // namespace

CommandLineChoice ParseCommandLine(const std::vector<std::string>& arguments) {
  // The first answer that stops the start wins: "--help --bogus" helps.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {CommandLineChoice::Action::Help, {}};
    if (argument == "--version" || argument == "-v") return {CommandLineChoice::Action::Version, {}};
    const std::string_view name = OptionName(argument);
    const bool valueAttached = argument.find('=') != std::string::npos;
    if (Contains(kQtFlags, name) && !valueAttached) continue;
    if (Contains(kQtOptionsWithValue, name)) {
      if (!valueAttached) {
        if (i + 1 >= arguments.size()) return {CommandLineChoice::Action::Usage, argument};
        ++i;  // the value, whatever it looks like
      }
      continue;
    }
    return {CommandLineChoice::Action::Usage, argument};
  }
  return {};
}

std::string VersionLine() { return std::string("telvano ") + kTelvanoVersion; }

std::string UsageText() {
  return "Usage: telvano [option...]\n"
         "Backs up and restores a MIDI synthesizer's memory as SysEx data through a\n"
         "MIDI-to-serial converter. Everything else is done in the window.\n"
         "\n"
         "Options:\n"
         "  -h, --help      show this text and exit\n"
         "  -v, --version   show the version and exit\n"
         "\n"
         "Qt's standard options are accepted too, for example -style NAME,\n"
         "-platform NAME (xcb, wayland) and -reverse.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/telvano/TELVANO.ini (by default\n"
         "~/.config/telvano/), or TELVANO.ini in the folder the tool starts in when\n"
         "one is there.\n";
}

}  // namespace telvano
