// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TERMINALSTART_H
#define TERMINALSTART_H

#include <chrono>
#include <string>
#include <vector>

#include "Launcher.h"
#include "Terminals.h"

// Starts the terminal running the encoder's console, in a session of its
// own, and waits until the console says it started, the terminal fails, or
// the time allowed is over. Terminals that hand the window to a server of
// theirs end well at once and start the console later, so only the console
// itself can say it started. Blocks for that long: call it away from a
// window's thread. True when the console runs; otherwise failure says why,
// a terminal still running is ended, and a console that starts later runs
// nothing.
bool startConsoleIn(const Terminal &terminal, const std::vector<std::string> &encoderArguments,
                    std::chrono::milliseconds allowed, TerminalAttempt &failure);

#endif
