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

// Starts the arguments in a session of their own, so that nothing sent to
// the program's terminal or process group reaches the encoder, and reaps the
// child from a thread of its own. posix_spawn copies none of the program's
// memory map, which keeps the click-to-encoder time short. Returns 0 once
// the program runs, or the errno that kept it from starting.
int spawnDetached(const std::vector<std::string> &arguments, bool stdinFromNull)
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
    const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
        std::thread([child] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return error;
}

} // namespace

LaunchResult ConsoleLauncher::launch(const EncoderCommand &command)
{
    LaunchResult result;
    result.encoderPath = command.encoderPath();

    Terminal terminal;
    if (hasDesktop()) {
        const char *path = std::getenv("PATH");
        terminal = findTerminal(path ? path : "");
    }
    const bool inTerminal = !terminal.program.empty();
    const int error = spawnDetached(inTerminal ? terminalArguments(terminal, command.arguments)
                                               : command.arguments,
                                    !inTerminal);
    if (error != 0) {
        result.status = LaunchResult::StartFailed;
        result.detail = std::strerror(error);
    }
    return result;
}

#endif
