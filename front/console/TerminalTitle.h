// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TERMINALTITLE_H
#define TERMINALTITLE_H

#include <optional>
#include <string>

// What the console window's title says, so that the task bar shows how a
// conversion goes while the window is behind others.
enum class RunState { Converting, Done, Stopped, Failed };

// "42 % – Vexor Video Converter", "Done – Vexor Video Converter"; while
// converting without a percentage, the position ("0:41").
std::string titleText(RunState state, const std::string &howFar = {});

// The escape sequence that sets a terminal's title to text (xterm's OSC 0).
std::string titleSequence(const std::string &text);

// Whether a terminal of this TERM takes the title sequence, rather than
// showing it or going astray on it (the Linux console, dumb terminals).
bool terminalTakesTitle(const std::string &term);

#endif
