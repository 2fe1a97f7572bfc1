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

#endif
