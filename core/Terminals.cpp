/*
 * Looks up a fixed table of terminal emulators in a search path and builds the argument list that
 * runs the encoder in one of them. The table's order is the order of preference: the search for
 * all keeps it, and the search for one takes the front of that result. A found entry carries the
 * full path as its program and keeps its table options, which then go before the shell command.
 */
#include "Terminals.h"

#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// Pasted between single quotes into the shell script below, so it must not contain a single quote
// itself.
const char *const CloseConsolePrompt = "Press Enter to close this window";

const std::vector<Terminal> &knownTerminals()
{
    static const std::vector<Terminal> terminals = {
        {"x-terminal-emulator", {"-e"}},
        {"xdg-terminal-exec", {}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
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

namespace {

// Folders can pass the execute check too, hence the test for a regular file; stat follows links,
// so a link to a program counts. On Windows nothing matches, so the searches come back empty.
bool isExecutableFile(const std::string &path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
#endif
}

std::string findInPath(const std::string &program, const std::string &searchPath)
{
    std::istringstream folders(searchPath);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, as in "/usr/bin::/bin", is skipped; joined with the name it would give
        // "/xterm", a file in the root folder.
        if (folder.empty())
            continue;
        const std::string candidate = folder + '/' + program;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace

Terminal findTerminal(const std::string &searchPath)
{
    const std::vector<Terminal> found = findTerminals(searchPath);
    return found.empty() ? Terminal{} : found.front();
}

std::vector<Terminal> findTerminals(const std::string &searchPath)
{
    std::vector<Terminal> found;
    for (const Terminal &terminal : knownTerminals()) {
        const std::string path = findInPath(terminal.program, searchPath);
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
                                           const std::vector<std::string> &encoderArguments)
{
    // A trapped signal is set back to its default for the programs the
    // script starts (an ignored one would stay ignored), so the encoder still
    // stops on Ctrl+C while the script goes on to the prompt.
    static const std::string script = std::string("trap : INT QUIT; \"$0\" \"$@\"; status=$?; echo; echo '")
                                      + CloseConsolePrompt + "'; read answer; exit $status";
    std::vector<std::string> arguments{terminal.program};
    arguments.insert(arguments.end(), terminal.openOptions.begin(), terminal.openOptions.end());
    arguments.insert(arguments.end(), {"/bin/sh", "-c", script});
    // After -c and the script, the shell takes the first argument as $0 and the rest as "$@", so
    // the list must begin with the encoder's program: {"ffmpeg", "-i", "a b.avi"} runs ffmpeg with
    // two arguments, the space intact.
    arguments.insert(arguments.end(), encoderArguments.begin(), encoderArguments.end());
    return arguments;
}
