// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/TerminalTitle.h"

#include "VisibleText.h"

namespace {

constexpr const char *ProgramName = "Vexor Video Converter";

// The families of terminals that keep a title: xterm and all that follow
// it, the multiplexers, and the terminal of Windows. These are the names a
// terminal gives itself in TERM, not programs: the terminals the launcher
// opens the console in are its own table, knownTerminals() in
// core/Terminals_unix.cpp, whose every one calls itself by a family here
// (gnome-terminal, konsole and most others "xterm-256color"). The two are
// kept apart as they answer apart, and the front, built for Windows too,
// sees TERMs the launcher never starts (screen, tmux, PuTTY, mintty).
constexpr const char *TitledTerminals[] = {
    "xterm", "rxvt",    "screen", "tmux",   "vte",    "gnome", "konsole",     "alacritty", "foot",
    "kitty", "wezterm", "putty",  "cygwin", "mintty", "st-",   "ms-terminal", "contour",   "iterm",
};

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

std::string titleText(RunState state, const std::string &howFar)
{
    const std::string dash = " \xe2\x80\x93 ";
    switch (state) {
    case RunState::Converting:
        return howFar.empty() ? ProgramName : howFar + dash + ProgramName;
    case RunState::Done:
        return "Done" + dash + ProgramName;
    case RunState::Stopped:
        return "Stopped" + dash + ProgramName;
    case RunState::Failed:
        return "Failed" + dash + ProgramName;
    }
    return ProgramName;
}

std::string titleSequence(const std::string &text)
{
    return "\x1b]0;" + visibleText(text) + "\x07";
}

bool terminalTakesTitle(const std::string &term)
{
    if (term == "st")
        return true;
    for (const char *family : TitledTerminals) {
        if (startsWith(term, family))
            return true;
    }
    return false;
}
