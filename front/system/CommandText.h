// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COMMANDTEXT_H
#define COMMANDTEXT_H

#include <string>
#include <vector>

// The command as one line for people to read, and to paste into a POSIX
// shell: plain words stay bare, anything else goes in double quotes.
std::string readableCommand(const std::vector<std::string> &arguments);

// The command as the single line Windows hands to a new process, quoted so
// that the C runtime splits it back into exactly these arguments.
std::string windowsCommandLine(const std::vector<std::string> &arguments);

#endif
