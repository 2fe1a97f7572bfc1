#include "ConsoleLauncher.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/wait.h>

#include "ProcessStart.h"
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

// How long a terminal has to fail at once: a missing display, a broken
// installation or a stand-in like /bin/false end within milliseconds, and a
// terminal that is still there after this is taken to be working.
constexpr auto TerminalGracePeriod = std::chrono::milliseconds(200);

void reapInBackground(pid_t child)
{
    std::thread([child] { waitForProcess(child); }).detach();
}

// Starts the arguments in a session of their own, so that nothing sent to
// the program's terminal or process group reaches the encoder.
pid_t spawnDetached(const std::vector<std::string> &arguments, bool stdinFromNull, int &error)
{
    StartOptions options;
    options.newSession = true;
    options.inputFromNull = stdinFromNull;
    return startProcess(arguments, options, error);
}

// Whether a started terminal is still running, or handed its window on and
// ended well, once the grace period is over.
bool terminalKeptGoing(pid_t terminal)
{
    const auto deadline = std::chrono::steady_clock::now() + TerminalGracePeriod;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(terminal, &status, WNOHANG);
        if (ended == terminal)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return true;  // not ours to watch any more
        if (std::chrono::steady_clock::now() >= deadline) {
            reapInBackground(terminal);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

LaunchResult ConsoleLauncher::launch(const EncoderCommand &command)
{
    LaunchResult result;
    result.encoderPath = command.encoderPath();

    int error = 0;
    if (!hasDesktop()) {
        const pid_t child = spawnDetached(command.arguments, true, error);
        if (child < 0) {
            result.status = LaunchResult::StartFailed;
            result.detail = std::strerror(error);
        } else {
            reapInBackground(child);
        }
        return result;
    }

    // On a desktop the encoder runs where the user can see it, or not at
    // all: a terminal that cannot start makes way for the next one.
    const char *path = std::getenv("PATH");
    for (const Terminal &terminal : findTerminals(path ? path : "")) {
        const pid_t child = spawnDetached(terminalArguments(terminal, command.arguments), false, error);
        if (child > 0 && terminalKeptGoing(child))
            return result;
    }
    result.status = LaunchResult::NoTerminal;
    result.detail = knownTerminalNames();
    return result;
}
