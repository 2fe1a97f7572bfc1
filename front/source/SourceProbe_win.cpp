// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SourceProbe.h"

#include <filesystem>
#include <system_error>

#include <windows.h>

#include "encoder/WindowsChild.h"

// Runs a command with its output on a pipe, reads until the other end is closed, then waits for
// the process and returns the text if its exit code is 0. isRegularFile stands apart: it reads its
// path as UTF-8 and takes a failed lookup as false.
std::optional<std::string> programOutput(const std::vector<std::string> &command)
{
    HANDLE answer = nullptr;
    HANDLE answerEnd = nullptr;
    if (!pipeFromChild(answer, answerEnd))
        return std::nullopt;
    HANDLE nothing = inheritableNullDevice();
    PROCESS_INFORMATION process{};
    const bool started =
        startChild(command, {nothing, answerEnd, nothing}, CREATE_NO_WINDOW, process);
    // While this process held the write end, ReadFile would go on waiting after the child had
    // ended.
    CloseHandle(answerEnd);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!started) {
        CloseHandle(answer);
        return std::nullopt;
    }
    CloseHandle(process.hThread);

    std::string output;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(answer, buffer, sizeof(buffer), &count, nullptr) && count > 0)
        output.append(buffer, count);
    CloseHandle(answer);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1, a failure, when the exit code cannot be read.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    if (status != 0)
        return std::nullopt;
    return output;
}

bool isRegularFile(const std::string &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}
