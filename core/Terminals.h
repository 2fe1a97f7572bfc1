// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TERMINALS_H
#define TERMINALS_H

#include <string>
#include <vector>

// A terminal emulator the encoder's console can be opened in, and the
// options that come before the command it is to run.
struct Terminal
{
    std::string program;
    std::vector<std::string> openOptions;
};

// Known terminals, the user's own choice of default first.
const std::vector<Terminal> &knownTerminals();

// The first known terminal found in the colon-separated search path, with
// its program replaced by the full path found; empty program if none.
Terminal findTerminal(const std::string &searchPath);

// Every known terminal found in the search path, in the table's order, so
// that one that fails to start can make way for the next.
std::vector<Terminal> findTerminals(const std::string &searchPath);

// The known terminals' names, for telling the user what was looked for.
std::string knownTerminalNames();

// The whole argument list that opens a terminal running the encoder. The
// encoder's own arguments are handed to a fixed shell script as positional
// parameters, so no shell (nor the terminal) ever parses a file name. The
// console stays open afterwards so the encoder's last words can be read,
// also after Ctrl+C: the script outlives the interrupt, while the encoder
// still gets it.
//
// With a startSign path, the script first writes a line into it, and ends
// without running the encoder when it cannot: that is how the launcher
// learns that the console really started, and a console that starts after
// the launcher gave up on it runs nothing.
std::vector<std::string> terminalArguments(const Terminal &terminal,
                                           const std::vector<std::string> &encoderArguments,
                                           const std::string &startSign = {});

// The line the console shows once the encoder has ended.
extern const char *const CloseConsolePrompt;

#endif
