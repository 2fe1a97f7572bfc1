#include "encoder/WindowsChild.h"

#include "system/CommandText.h"
#include "system/SystemStrings.h"

HANDLE inheritableNullDevice()
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

bool pipeFromChild(HANDLE &reading, HANDLE &writing)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&reading, &writing, &inheritable, 0)) {
        reading = writing = nullptr;
        return false;
    }
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    return true;
}

bool startChild(const std::vector<std::string> &command, const ChildHandles &handles, DWORD flags,
                PROCESS_INFORMATION &process)
{
    std::wstring commandLine = toWide(windowsCommandLine(command));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.input;
    startup.hStdOutput = handles.output;
    startup.hStdError = handles.error;
    process = PROCESS_INFORMATION{};
    return CreateProcessW(toWide(command.front()).c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                          nullptr, nullptr, &startup, &process);
}
