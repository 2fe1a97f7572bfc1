#include "ConsoleLauncher.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "Terminals.h"

extern char **environ;
#endif

#ifdef _WIN32

LaunchResult ConsoleLauncher::launch(const EncoderCommand &command)
{
    LaunchResult result;
    result.encoderPath = command.encoderPath();

    std::string line = command.text;  // CreateProcessA may write into it
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process)) {
        result.status = LaunchResult::StartFailed;
        result.detail = "error " + std::to_string(GetLastError());
        return result;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

#else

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
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Starts the arguments in a session of their own, so that nothing sent to
// the program's terminal or process group reaches the encoder. posix_spawn
// copies none of the program's memory map, which keeps the click-to-encoder
// time short, and reports a program or interpreter that cannot be run.
// Returns the child, or -1 with error set to why it did not start.
pid_t spawnDetached(const std::vector<std::string> &arguments, bool stdinFromNull, int &error)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFromNull)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t child = -1;
    error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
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

#endif
