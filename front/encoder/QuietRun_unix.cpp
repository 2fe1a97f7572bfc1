// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/QuietRun.h"

#include <sys/wait.h>

#include "ProcessStart.h"

// Starts the program, waits for it to end and reduces the outcome to one bool.
bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    StartOptions options;
    options.quiet = true;
    int error = 0;
    const pid_t child = startProcess(all, options, error);
    if (child < 0)
        return false;
    const int status = waitForProcess(child);
    // WEXITSTATUS means something only after a normal exit, so a negative status and a signal are
    // ruled out first.
    return status >= 0 && !WIFSIGNALED(status) && WEXITSTATUS(status) == 0;
}
