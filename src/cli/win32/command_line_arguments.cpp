/*
 * Takes the arguments from the system's wide command line as UTF-8, because argv's code page may
 * not hold every letter; argv serves only if the split fails.
 */
#include "cli/command_line_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "files/win32/wide_text.h"

namespace telvano {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  // One call frees the array and its strings, all copied by now.
  LocalFree(wide);
  return arguments;
}

}  // namespace telvano
