// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/QuietRun.h"

#include "encoder/WindowsChild.h"

// Gives the child one handle for input, output and error, and waits without limit for its end.
bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    HANDLE nothing = inheritableNullDevice();
    // Starts as a failure: when the child cannot be started, nothing overwrites it and the result
    // is false.
    DWORD status = 1;
    StartedChild child;
    if (startInJob(all, ChildHandles{nothing, nothing, nothing}, child)) {
        WaitForSingleObject(child.process, INFINITE);
        GetExitCodeProcess(child.process, &status);
        child.close();
    }
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    return status == 0;
}
