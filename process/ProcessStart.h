// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSSTART_H
#define PROCESSSTART_H

#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>

// How a child process is set up before its program runs.
struct StartOptions
{
    // A session of its own: nothing sent to our terminal or process group
    // reaches it.
    bool newSession = false;
    bool inputFromNull = false;
    // Input, output and error all from and to the null device.
    bool quiet = false;
    // Put in place of the child's standard output and error (when not -1).
    int outputTo = -1;
    int errorTo = -1;
    // A descriptor the child keeps open though it is marked close-on-exec.
    int inherit = -1;
    // Linux, with endWithParent: the child keeps no descriptor above the
    // standard three but inherit and those in keep, whatever this process
    // left open for its other children.
    bool keepOnly = false;
    std::vector<int> keep;
    // The child's signal mask, when given.
    const sigset_t *signalMask = nullptr;
    // Signals set back to their default action in the child.
    std::vector<int> defaultSignals;
    // Linux: the child gets SIGTERM when the process that started it dies,
    // even by SIGKILL.
    bool endWithParent = false;
};

// A null-terminated argv pointing into arguments, which has to outlive it.
std::vector<char *> argumentVector(const std::vector<std::string> &arguments);

// Starts arguments[0] (a path, not looked up) with the arguments, without
// copying this process's memory (posix_spawn), which keeps the start quick
// and reports a program or interpreter that cannot be run. Returns the
// child, or -1 with error set to why it did not start.
//
// The one exception is endWithParent on Linux: the parent-death signal can
// only be asked for from inside the child, so the child is forked, asks for
// it, and runs the program; a program that cannot be run then says so on
// the child's standard error and the child ends with status 127.
pid_t startProcess(const std::vector<std::string> &arguments, const StartOptions &options,
                   int &error);

// Waits for the child, through interruptions; its wait status, or -1 with
// errno set.
int waitForProcess(pid_t child);

#endif
