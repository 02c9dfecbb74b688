#pragma once

#include <vector>
#include <string>

#include "cli/cli_arguments.h"

// Carries out a parsed request and returns the exit status (exit_status.h).
// The commands that use the port run the window's own command functions
// (opening, Memory dump, SysEx file save and open, Write to memory, Send
// test, the timer, the lost link) on a console window and the real engine.
int RunCliRequest(const CliRequest& request);

// The whole program: parses the arguments, answers --help and mistakes, and
// runs the request.
int RunCli(const std::vector<std::string>& arguments);
