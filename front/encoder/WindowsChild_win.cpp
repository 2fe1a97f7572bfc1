// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/WindowsChild.h"

#include "system/CommandText.h"
#include "system/SystemStrings.h"

// Starts child processes on Windows with chosen standard handles, and ties them to the front's
// life through a job. A caller gets handles from inheritableNullDevice or pipeFromChild and passes
// them to startInJob, which calls startChild. The job is set up first, the child is created
// suspended, put in the job and only then resumed.
HANDLE inheritableNullDevice()
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, OPEN_EXISTING, 0, nullptr);
}

bool pipeFromChild(HANDLE &reading, HANDLE &writing)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&reading, &writing, &inheritable, 0)) {
        reading = writing = nullptr;
        return false;
    }
    // Both ends were made inheritable; a child that held the reading end too would keep the pipe
    // from breaking once the front closes its own.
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
    // CreateProcessW may write into the command line, so it gets a buffer of its own. TRUE lets
    // the child inherit the handles.
    return CreateProcessW(toWide(command.front()).c_str(), commandLine.data(), nullptr, nullptr,
                          TRUE, flags, nullptr, nullptr, &startup, &process);
}

void StartedChild::close()
{
    CloseHandle(process);
    if (job)
        CloseHandle(job);
    process = job = nullptr;
}

bool startInJob(const std::vector<std::string> &command, const ChildHandles &handles,
                StartedChild &child)
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    PROCESS_INFORMATION process{};
    if (!startChild(command, handles, CREATE_SUSPENDED, process)) {
        // Kept before CloseHandle, which may overwrite it, as the caller reads the reason from
        // GetLastError().
        const DWORD error = GetLastError();
        if (job)
            CloseHandle(job);
        SetLastError(error);
        return false;
    }
    if (job)
        AssignProcessToJobObject(job, process.hProcess);
    // From here on, processes the child starts belong to its job by default.
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child.process = process.hProcess;
    child.job = job;
    return true;
}
