#include "encoder/EncoderProcess.h"

#include <windows.h>

#include <cstdio>

#include "console/ConsoleView.h"
#include "files/OutputFile.h"
#include "system/SystemStrings.h"
#include "encoder/WindowsChild.h"

namespace {

HANDLE g_encoder = nullptr;
const OutputFile *g_output = nullptr;
volatile LONG g_interrupted = 0;
volatile LONG g_interruptedByUser = 0;

// Runs on a thread of its own when the console has news for us. FFmpeg,
// sharing the console, gets the same news and stops by itself.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    InterlockedExchange(&g_interrupted, 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&g_interruptedByUser, 1);
        return TRUE;  // keep the front alive to report and clean up
    }
    // The window is closing: Windows ends the front once this returns, so
    // the unfinished file has to go from here, after FFmpeg lets go of it.
    if (g_encoder)
        WaitForSingleObject(g_encoder, 4000);
    if (g_output)
        g_output->removePartial();
    return TRUE;
}

// FFmpeg's messages and its progress come on two pipes, read on two
// threads; the view takes one piece at a time.
struct Relay
{
    ConsoleView *view = nullptr;
    CRITICAL_SECTION turn;
    HANDLE progress = INVALID_HANDLE_VALUE;
};

// Reads FFmpeg's messages as they come and passes them to the view. A
// console that is gone must not stop the reading: FFmpeg would block on a
// full pipe.
EncoderReport relayMessages(HANDLE from, Relay &relay)
{
    EncoderReport report;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(from, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        EnterCriticalSection(&relay.turn);
        relay.view->takeMessages(buffer, count);
        LeaveCriticalSection(&relay.turn);
        report.take(buffer, count);
    }
    report.finish();
    return report;
}

// FFmpeg opens the named pipe as its -progress file.
DWORD WINAPI relayProgress(void *context)
{
    Relay &relay = *static_cast<Relay *>(context);
    if (!ConnectNamedPipe(relay.progress, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
        return 0;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(relay.progress, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        EnterCriticalSection(&relay.turn);
        relay.view->takeProgress(buffer, count);
        LeaveCriticalSection(&relay.turn);
    }
    return 0;
}

// A pipe name of this run's own.
std::wstring progressPipeName()
{
    static LONG runs = 0;
    return L"\\\\.\\pipe\\vexor-progress-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(InterlockedIncrement(&runs));
}

RunResult startAndWait(const std::string &program, const std::vector<std::string> &arguments,
                       HANDLE input, HANDLE output, HANDLE error, const OutputFile *file, ConsoleView *view)
{
    Relay relay;
    relay.view = view;
    std::wstring pipeName;
    std::vector<std::string> all{program};
    if (view) {
        pipeName = progressPipeName();
        const std::vector<std::string> options = view->encoderOptions(toUtf8(pipeName));
        if (!options.empty()) {
            relay.progress = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                              0, 4096, 0, nullptr);
            if (relay.progress != INVALID_HANDLE_VALUE)
                all.insert(all.end(), options.begin(), options.end());
        }
    }
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildHandles handles{input, output, error};

    // In a conversion FFmpeg's messages pass through the front, which reads
    // how the run went from them (a stop it closed the file on, a full disk).
    HANDLE messages = nullptr;
    HANDLE messagesEnd = nullptr;
    if (file && pipeFromChild(messages, messagesEnd))
        handles.error = messagesEnd;

    // FFmpeg runs in a job that ends it when the front's handle to the job
    // closes, which the system does however the front ends.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }

    RunResult result;
    PROCESS_INFORMATION process{};
    if (!startChild(all, handles, CREATE_SUSPENDED, process)) {
        result.problem = "CreateProcess failed with error " + std::to_string(GetLastError());
        if (job)
            CloseHandle(job);
        if (messages) {
            CloseHandle(messages);
            CloseHandle(messagesEnd);
        }
        if (relay.progress != INVALID_HANDLE_VALUE)
            CloseHandle(relay.progress);
        return result;
    }
    if (job)
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    if (file) {
        g_output = file;
        g_encoder = process.hProcess;
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    }
    InitializeCriticalSection(&relay.turn);
    HANDLE progressReader = relay.progress != INVALID_HANDLE_VALUE
        ? CreateThread(nullptr, 0, relayProgress, &relay, 0, nullptr) : nullptr;
    if (messages) {
        // Only FFmpeg holds the writing end now: the reading ends with it.
        CloseHandle(messagesEnd);
        result.report = relayMessages(messages, relay);
        CloseHandle(messages);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    if (progressReader) {
        // An FFmpeg that ended before it opened the pipe leaves the reader
        // waiting for it: the front connects in its place, and goes.
        HANDLE stand = CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (stand != INVALID_HANDLE_VALUE)
            CloseHandle(stand);
        WaitForSingleObject(progressReader, INFINITE);
        CloseHandle(progressReader);
    }
    DeleteCriticalSection(&relay.turn);
    if (relay.progress != INVALID_HANDLE_VALUE)
        CloseHandle(relay.progress);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (file) {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        g_encoder = nullptr;
        g_output = nullptr;
    }
    CloseHandle(process.hProcess);
    if (job)
        CloseHandle(job);

    result.ending = RunResult::Exited;
    result.status = int(status);
    result.interrupted = InterlockedExchange(&g_interrupted, 0) != 0;
    result.interruptedByUser = InterlockedExchange(&g_interruptedByUser, 0) != 0;
    return result;
}

} // namespace

RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const OutputFile &output, int, ConsoleView &view)
{
    return startAndWait(program, arguments, GetStdHandle(STD_INPUT_HANDLE),
                        GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), &output, &view);
}

bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    HANDLE nothing = inheritableNullDevice();
    const RunResult result = startAndWait(program, arguments, nothing, nothing, nothing, nullptr, nullptr);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    return result.succeeded();
}

bool readAnswer(std::string &line)
{
    char answer[256];
    if (!std::fgets(answer, sizeof(answer), stdin))
        return false;
    line = answer;
    return true;
}

bool consoleCanAnswer()
{
    // _isatty() would also say yes for NUL; only a console has a mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// A Ctrl+C before FFmpeg runs (at the question) stops the front with a last
// line, as on Linux; while FFmpeg runs, startAndWait's handler comes first.
volatile LONG g_stoppedBeforeRun = 0;

BOOL WINAPI onCtrlCBeforeRun(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedExchange(&g_stoppedBeforeRun, 1);
    // The question's read ends here; the answer is no.
    CancelIoEx(GetStdHandle(STD_INPUT_HANDLE), nullptr);
    return TRUE;
}

void catchStopSignals()
{
    SetConsoleCtrlHandler(onCtrlCBeforeRun, TRUE);
}

int stopSignalReceived()
{
    return InterlockedCompareExchange(&g_stoppedBeforeRun, 0, 0) != 0 ? 2 : 0;
}
