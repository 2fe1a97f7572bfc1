/*
 * Runs a program without a window and returns its standard output, or nothing unless it starts and
 * exits with 0. Its input and error output are tied to NUL. A separate check tells whether a path
 * is a regular file.
 */
#include "SourceProbe.h"

#include <filesystem>
#include <system_error>

#include <windows.h>

#include "CommandText.h"
#include "SystemStrings.h"

std::optional<std::string> programOutput(const std::vector<std::string> &command)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE answer = nullptr;
    HANDLE answerEnd = nullptr;
    if (!CreatePipe(&answer, &answerEnd, &inheritable, 0))
        return std::nullopt;
    // CreatePipe made both ends inheritable, but the child needs only the write end.
    SetHandleInformation(answer, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);

    // CreateProcessW may change the command line in place, so it gets a writable buffer.
    std::wstring commandLine = toWide(windowsCommandLine(command));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = answerEnd;
    startup.hStdError = nothing;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(toWide(command.front()).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // With this copy closed, ReadFile fails once the child's end is gone, which ends the loop
    // below.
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
    // Only after the output is drained, as a child facing a full pipe would never exit.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, in case the exit code cannot be read.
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
