// SPDX-License-Identifier: GPL-3.0-or-later
#include "Terminals.h"

#include "ProgramFile.h"

const char *const CloseConsolePrompt = "Press Enter to close this window";

// A terminal added here should call itself, in TERM, by a name the front's
// table of terminals that take a title knows (front/console/TerminalTitle.cpp),
// or the console's title stays as it is while FFmpeg runs in it.
const std::vector<Terminal> &knownTerminals()
{
    static const std::vector<Terminal> terminals = {
        {"x-terminal-emulator", {"-e"}},
        {"xdg-terminal-exec", {}},
        {"gnome-terminal", {"--"}},
        // Konsole shows a title of its own making unless told to show the
        // one the console sets, %w; it takes it in within a few seconds.
        {"konsole", {"-p", "tabtitle=%w", "-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"kitty", {}},
        {"foot", {}},
        {"alacritty", {"-e"}},
        {"urxvt", {"-e"}},
        {"xterm", {"-e"}},
    };
    return terminals;
}

Terminal findTerminal(const std::string &searchPath)
{
    const std::vector<Terminal> found = findTerminals(searchPath);
    return found.empty() ? Terminal{} : found.front();
}

std::vector<Terminal> findTerminals(const std::string &searchPath)
{
    std::vector<Terminal> found;
    for (const Terminal &terminal : knownTerminals()) {
        const std::string path = findInSearchPath(terminal.program, searchPath);
        if (!path.empty())
            found.push_back({path, terminal.openOptions});
    }
    return found;
}

std::string knownTerminalNames()
{
    std::string names;
    for (const Terminal &terminal : knownTerminals())
        names += (names.empty() ? "" : ", ") + terminal.program;
    return names;
}

std::vector<std::string> terminalArguments(const Terminal &terminal,
                                           const std::vector<std::string> &encoderArguments,
                                           const std::string &startSign)
{
    // A trapped signal is set back to its default for the programs the
    // script starts (an ignored one would stay ignored), so the encoder still
    // stops on Ctrl+C while the script goes on to the prompt. The sign's path
    // is $0, empty when none is wanted; only the named pipe is written to,
    // never a file made in its place once the launcher has removed it.
    static const std::string script =
        std::string(
            "trap : INT QUIT; [ -z \"$0\" ] || { [ -p \"$0\" ] && echo started > \"$0\"; } 2>/dev/null || exit 1; "
            "\"$@\"; status=$?; echo; echo '")
        + CloseConsolePrompt + "'; read answer; exit $status";
    std::vector<std::string> arguments{terminal.program};
    arguments.insert(arguments.end(), terminal.openOptions.begin(), terminal.openOptions.end());
    arguments.insert(arguments.end(), {"/bin/sh", "-c", script, startSign});
    arguments.insert(arguments.end(), encoderArguments.begin(), encoderArguments.end());
    return arguments;
}
