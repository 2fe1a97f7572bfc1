// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessStart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/close_range.h>
#include <sys/prctl.h>
#endif

// Starts a child process and waits for it. The start goes through posix_spawn, with the options
// gathered as attributes and file actions, or, for endWithParent on Linux, through fork, where the
// child carries them out itself before execv. Both set up the descriptors in the same order: the
// null device, then the given output and error, then what is to stay open. keepOnly acts in the
// forked child alone.
extern char **environ;

namespace {

#ifdef __linux__
// Only for endWithParent: see ProcessStart.h.
pid_t forkEndingWithParent(const std::vector<char *> &argv, const StartOptions &options, int &error)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        error = child < 0 ? errno : 0;
        return child;
    }
    // The parent may already have died before this was set.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died between fork and prctl leaves the child with another parent, and the
    // signal asked for would not come. The child then ends with 143, the status a shell shows for
    // SIGTERM.
    if (getppid() != parent)
        _exit(128 + SIGTERM);
    if (options.newSession)
        setsid();
    const int nothing =
        options.quiet || options.inputFromNull ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        if (options.quiet) {
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
        }
    }
    // Comes after the null device, so quiet together with outputTo still delivers the output.
    if (options.outputTo >= 0)
        dup2(options.outputTo, STDOUT_FILENO);
    if (options.errorTo >= 0)
        dup2(options.errorTo, STDERR_FILENO);
    if (options.keepOnly) {
        // Marks the descriptors instead of closing them, so they last until execv and the mark can
        // be taken off again: with 5 in keep, 5 stays open in the program while 4 and 6 close.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        for (const int kept : options.keep)
            fcntl(kept, F_SETFD, 0);
    }
    // Has to follow close_range, which would put the mark back.
    if (options.inherit >= 0)
        fcntl(options.inherit, F_SETFD, 0);
    // Back to the default before the mask lets anything through, so a
    // signal that was waiting reaches the program, not our handler.
    for (const int signal : options.defaultSignals)
        ::signal(signal, SIG_DFL);
    if (options.signalMask)
        sigprocmask(SIG_SETMASK, options.signalMask, nullptr);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "Cannot start %s: %s\n", argv[0], std::strerror(errno));
    // Unlike exit, this runs none of the exit handlers copied from the parent and does not write
    // out its buffered output a second time.
    _exit(127);
}
#endif

}  // namespace

std::vector<char *> argumentVector(const std::vector<std::string> &arguments)
{
    std::vector<char *> vector;
    for (const std::string &argument : arguments)
        vector.push_back(const_cast<char *>(argument.c_str()));
    // execv and posix_spawn find the end of the arguments by this null pointer.
    vector.push_back(nullptr);
    return vector;
}

pid_t startProcess(const std::vector<std::string> &arguments, const StartOptions &options,
                   int &error)
{
    const std::vector<char *> argv = argumentVector(arguments);
#ifdef __linux__
    if (options.endWithParent)
        return forkEndingWithParent(argv, options, error);
#endif

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = 0;
    if (options.newSession)
        flags |= POSIX_SPAWN_SETSID;
    if (options.signalMask) {
        flags |= POSIX_SPAWN_SETSIGMASK;
        posix_spawnattr_setsigmask(&attributes, options.signalMask);
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : options.defaultSignals)
        sigaddset(&defaults, signal);
    if (!options.defaultSignals.empty()) {
        flags |= POSIX_SPAWN_SETSIGDEF;
        posix_spawnattr_setsigdefault(&attributes, &defaults);
    }
    // The mask, the default signals and the session take effect only through their flags.
    posix_spawnattr_setflags(&attributes, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.quiet || options.inputFromNull)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The actions run in the order they were added, so this replaces the null device opened above.
    if (options.outputTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.outputTo, STDOUT_FILENO);
    if (options.errorTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.errorTo, STDERR_FILENO);
    // A descriptor duplicated onto itself loses close-on-exec.
    if (options.inherit >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.inherit, options.inherit);

    pid_t child = -1;
    // posix_spawn returns the error number itself, so errno is not looked at.
    error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
}

int waitForProcess(pid_t child)
{
    int status = 0;
    // A handled signal can break the wait off with EINTR while the child still runs, so the wait
    // starts again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}
