// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ProcessStart.h"
#include "TerminalStart.h"
#include "Terminals.h"

namespace {

bool hasDesktop()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void reapInBackground(pid_t child)
{
    std::thread([child] { waitForProcess(child); }).detach();
}

// Starts the arguments in a session of their own, reading nothing from us,
// so that nothing sent to the program's terminal or process group reaches
// the encoder.
pid_t spawnDetached(const std::vector<std::string> &arguments, int &error)
{
    StartOptions options;
    options.newSession = true;
    options.inputFromNull = true;
    return startProcess(arguments, options, error);
}

}  // namespace

LaunchResult ConsoleLauncher::launch(const EncoderCommand &command)
{
    LaunchResult result;
    result.encoderPath = command.encoderPath();

    int error = 0;
    if (!hasDesktop()) {
        const pid_t child = spawnDetached(command.arguments, error);
        if (child < 0) {
            result.status = LaunchResult::StartFailed;
            result.detail = std::strerror(error);
        } else {
            reapInBackground(child);
        }
        return result;
    }

    // On a desktop the encoder runs where the user can see it, or not at
    // all: a terminal whose console does not start makes way for the next.
    const char *path = std::getenv("PATH");
    const std::vector<Terminal> terminals = findTerminals(path ? path : "");
    for (const Terminal &terminal : terminals) {
        TerminalAttempt failure;
        if (startConsoleIn(terminal, command.arguments, m_consoleStartAllowed, failure))
            return result;
        result.terminalsTried.push_back(failure);
    }
    result.status = terminals.empty() ? LaunchResult::NoTerminal : LaunchResult::TerminalsFailed;
    result.detail = knownTerminalNames();
    return result;
}
