// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/EncoderProcess.h"

#include <windows.h>

#include "encoder/WindowsChild.h"
#include "system/StopSignals.h"
#include "system/SystemStrings.h"

namespace {

// FFmpeg's messages and its progress come on two pipes, read on two
// threads; the sinks take one piece at a time.
struct Relay
{
    const EncoderSinks *sinks = nullptr;
    CRITICAL_SECTION turn;
    std::wstring progressName;
    HANDLE progress = INVALID_HANDLE_VALUE;
    HANDLE progressReader = nullptr;
};

// Reads FFmpeg's messages as they come and passes them on, a line at a
// time. A console that is gone must not stop the reading: FFmpeg would
// block on a full pipe.
EncoderReport relayMessages(HANDLE from, Relay &relay)
{
    const EncoderReport::LineSink shown = [&relay](const std::string &line,
                                                   const MessageLine &message, char end) {
        EnterCriticalSection(&relay.turn);
        relay.sinks->messages(line, message, end);
        LeaveCriticalSection(&relay.turn);
    };
    EncoderReport report;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(from, buffer, sizeof(buffer), &count, nullptr) && count > 0)
        report.take(buffer, count, shown);
    report.finish(shown);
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
        relay.sinks->progress(buffer, count);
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

// The command with the sinks' options, when the progress pipe they name
// could be made.
std::vector<std::string> commandWithProgress(const std::string &program,
                                             const std::vector<std::string> &arguments,
                                             Relay &relay)
{
    std::vector<std::string> command{program};
    relay.progressName = progressPipeName();
    const std::vector<std::string> options = relay.sinks->options(toUtf8(relay.progressName));
    if (!options.empty()) {
        relay.progress = CreateNamedPipeW(relay.progressName.c_str(), PIPE_ACCESS_INBOUND,
                                          PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0, nullptr);
        if (relay.progress != INVALID_HANDLE_VALUE)
            command.insert(command.end(), options.begin(), options.end());
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

void startProgressReader(Relay &relay)
{
    InitializeCriticalSection(&relay.turn);
    if (relay.progress != INVALID_HANDLE_VALUE)
        relay.progressReader = CreateThread(nullptr, 0, relayProgress, &relay, 0, nullptr);
}

// Once FFmpeg is gone. An FFmpeg that ended before it opened the pipe
// leaves the reader waiting for it: the front connects in its place, and
// goes.
void endProgressReader(Relay &relay)
{
    if (relay.progressReader) {
        HANDLE stand = CreateFileW(relay.progressName.c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        if (stand != INVALID_HANDLE_VALUE)
            CloseHandle(stand);
        WaitForSingleObject(relay.progressReader, INFINITE);
        CloseHandle(relay.progressReader);
    }
    DeleteCriticalSection(&relay.turn);
}

// Reads FFmpeg to its end, its messages (when their pipe could be made) on
// this thread and its progress on another; FFmpeg's exit status.
DWORD relayToEnd(HANDLE process, HANDLE messages, Relay &relay, RunResult &result)
{
    startProgressReader(relay);
    if (messages)
        result.report = relayMessages(messages, relay);
    WaitForSingleObject(process, INFINITE);
    endProgressReader(relay);
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    return status;
}

}  // namespace

// The sound is not encoded apart here yet (see SoundEncodedApart): the
// arguments for it are never given.
RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const EncoderSinks &sinks, int, const std::vector<std::string> &,
                       SoundPipe *)
{
    Relay relay;
    relay.sinks = &sinks;
    const std::vector<std::string> command = commandWithProgress(program, arguments, relay);
    // FFmpeg's messages pass through the front, which reads how the run went
    // from them (a stop it closed the file on, a full disk).
    ChildHandles handles{GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                         GetStdHandle(STD_ERROR_HANDLE)};
    HANDLE messages = nullptr;
    HANDLE messagesEnd = nullptr;
    if (pipeFromChild(messages, messagesEnd))
        handles.error = messagesEnd;

    RunResult result;
    StartedChild child;
    const bool started = startInJob(command, handles, child);
    if (!started)
        result.problem = "CreateProcess failed with error " + std::to_string(GetLastError());
    if (messages) {
        // Only FFmpeg holds the writing end now: the reading ends with it.
        CloseHandle(messagesEnd);
    }
    if (started) {
        watchConsoleDuringRun(child.process, sinks.windowClosing);
        const DWORD status = relayToEnd(child.process, messages, relay, result);
        stopWatchingConsole();
        child.close();
        result.ending = RunResult::Exited;
        result.status = int(status);
        const ConsoleInterruption interruption = takeConsoleInterruption();
        result.interrupted = interruption.interrupted;
        result.interruptedByUser = interruption.byUser;
    }
    if (messages)
        CloseHandle(messages);
    if (relay.progress != INVALID_HANDLE_VALUE)
        CloseHandle(relay.progress);
    return result;
}
