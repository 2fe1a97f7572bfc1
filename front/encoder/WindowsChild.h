// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWSCHILD_H
#define WINDOWSCHILD_H

#include <string>
#include <vector>

#include <windows.h>

// The three handles a program started by the front reads from and writes
// to. They are the only ones the front makes inheritable for it; whatever
// the front reads from its side of a pipe stays its own.
struct ChildHandles
{
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// The null device, opened for a child to inherit; INVALID_HANDLE_VALUE when
// it cannot be opened.
HANDLE inheritableNullDevice();

// A pipe a child writes into and the front reads from: only the writing end
// can be inherited.
bool pipeFromChild(HANDLE &reading, HANDLE &writing);

// Starts command (the program's path, then its arguments, quoted as the C
// runtime splits them again) with handles as its standard ones and the
// creation flags given. On failure, GetLastError() says why.
bool startChild(const std::vector<std::string> &command, const ChildHandles &handles, DWORD flags,
                PROCESS_INFORMATION &process);

// A child started by startInJob: its process, and the job that ends it
// when the front's handle to the job closes, which the system does however
// the front ends.
struct StartedChild
{
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    // Closes both handles: a child still running is ended with the job.
    void close();
};

// Starts command as startChild does, in a job of its own, before it runs a
// single instruction. On failure, GetLastError() says why.
bool startInJob(const std::vector<std::string> &command, const ChildHandles &handles,
                StartedChild &child);

#endif
