#include "ConsoleLauncher.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Terminals.h"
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

// Runs the arguments as a grandchild in a session of its own, so it is
// neither our child to reap nor ended with us. Returns 0 once the program
// runs, or the errno that kept it from starting.
int spawnDetached(const std::vector<std::string> &arguments, bool stdinFromNull)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it, which the parent reads as end of file.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;

    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!write(report[1], &error, sizeof error);
            }
            _exit(0);
        }
        if (stdinFromNull) {
            const int null = open("/dev/null", O_RDONLY);
            if (null >= 0 && null != STDIN_FILENO) {
                dup2(null, STDIN_FILENO);
                close(null);
            }
        }
        execv(argv[0], argv.data());
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }

    close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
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
