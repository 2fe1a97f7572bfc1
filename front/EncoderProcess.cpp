#include "EncoderProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

#include "CommandText.h"
#include "OutputFile.h"
#include "SystemStrings.h"

#ifdef _WIN32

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

// Passes FFmpeg's messages on to the console as they come, and reads them
// line by line; progress updates end in a carriage return.
EncoderReport relayMessages(HANDLE from, HANDLE to, bool &endedMidLine)
{
    EncoderReport report;
    std::string line;
    endedMidLine = false;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(from, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        // A console that is gone must not stop the reading: FFmpeg would
        // block on a full pipe.
        DWORD written = 0;
        WriteFile(to, buffer, count, &written, nullptr);
        endedMidLine = buffer[count - 1] != '\n';
        for (DWORD index = 0; index < count; ++index) {
            const char character = buffer[index];
            if (character == '\n' || character == '\r') {
                report.read(line);
                line.clear();
            } else if (line.size() < 4096) {
                line += character;
            }
        }
    }
    report.read(line);
    return report;
}

RunResult startAndWait(const std::string &program, const std::vector<std::string> &arguments,
                       HANDLE input, HANDLE output, HANDLE error, const OutputFile *file)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = toWide(windowsCommandLine(all));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};

    // In a conversion FFmpeg's messages pass through the front, which reads
    // how the run went from them (a stop it closed the file on, a full disk).
    HANDLE messages = nullptr;
    HANDLE messagesEnd = nullptr;
    if (file) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (CreatePipe(&messages, &messagesEnd, &inheritable, 0)) {
            SetHandleInformation(messages, HANDLE_FLAG_INHERIT, 0);
            startup.hStdError = messagesEnd;
        } else {
            messages = messagesEnd = nullptr;
        }
    }

    // FFmpeg runs in a job that ends it when the front's handle to the job
    // closes, which the system does however the front ends.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }

    RunResult result;
    if (!CreateProcessW(toWide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
        result.problem = "CreateProcess failed with error " + std::to_string(GetLastError());
        if (job)
            CloseHandle(job);
        if (messages) {
            CloseHandle(messages);
            CloseHandle(messagesEnd);
        }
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
    if (messages) {
        // Only FFmpeg holds the writing end now: the reading ends with it.
        CloseHandle(messagesEnd);
        result.report = relayMessages(messages, error, result.endedMidLine);
        CloseHandle(messages);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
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
                       const OutputFile &output, int)
{
    return startAndWait(program, arguments, GetStdHandle(STD_INPUT_HANDLE),
                        GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), &output);
}

bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                 0, nullptr);
    const RunResult result = startAndWait(program, arguments, nothing, nothing, nothing, nullptr);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    return result.succeeded();
}

bool consoleCanAnswer()
{
    // _isatty() would also say yes for NUL; only a console has a mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

#else

namespace {

volatile sig_atomic_t g_encoder = 0;
volatile sig_atomic_t g_signal = 0;

// The signals that mean "stop": a closed terminal window, Ctrl+C, Ctrl+\,
// and a request to end. The front stays to report and clean up.
constexpr int StopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void onStopSignal(int signal)
{
    g_signal = signal;
    // The terminal sends Ctrl+C and Ctrl+\ to FFmpeg as well, and FFmpeg
    // ends cleanly on them. A hang-up may reach only the front, and FFmpeg
    // would go on encoding for a console that is no longer there.
    if ((signal == SIGHUP || signal == SIGTERM) && g_encoder > 0)
        kill(pid_t(g_encoder), signal);
}

std::vector<char *> argumentVector(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> vector{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        vector.push_back(const_cast<char *>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

int waitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

RunResult resultOf(int status)
{
    RunResult result;
    if (status < 0) {
        result.problem = std::strerror(errno);
    } else if (WIFSIGNALED(status)) {
        result.ending = RunResult::Killed;
        result.status = WTERMSIG(status);
    } else {
        result.ending = RunResult::Exited;
        result.status = WEXITSTATUS(status);
    }
    return result;
}

// Passes FFmpeg's messages on to the console as they come, and reads them
// line by line; progress updates end in a carriage return.
EncoderReport relayMessages(int from, bool &endedMidLine)
{
    EncoderReport report;
    std::string line;
    endedMidLine = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(from, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // A console that is gone must not stop the reading: FFmpeg would
        // block on a full pipe.
        for (ssize_t written = 0; written < count;) {
            const ssize_t now = write(STDERR_FILENO, buffer + written, std::size_t(count - written));
            if (now < 0 && errno == EINTR)
                continue;
            if (now <= 0)
                break;
            written += now;
        }
        endedMidLine = buffer[count - 1] != '\n';
        for (ssize_t index = 0; index < count; ++index) {
            const char character = buffer[index];
            if (character == '\n' || character == '\r') {
                report.read(line);
                line.clear();
            } else if (line.size() < 4096) {
                line += character;
            }
        }
    }
    report.read(line);
    return report;
}

} // namespace

RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const OutputFile &, int lockDescriptor)
{
    const std::vector<char *> argv = argumentVector(program, arguments);

    int messages[2];
    if (pipe(messages) != 0) {
        RunResult result;
        result.problem = std::strerror(errno);
        return result;
    }
    fcntl(messages[0], F_SETFD, FD_CLOEXEC);
    fcntl(messages[1], F_SETFD, FD_CLOEXEC);

    // Signals wait until the child's number is known, so none is lost
    // between the fork and the moment it could be passed on.
    sigset_t stopSignals;
    sigset_t previousMask;
    sigemptyset(&stopSignals);
    for (const int signal : StopSignals)
        sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &previousMask);

    struct sigaction handler {};
    handler.sa_handler = onStopSignal;
    sigemptyset(&handler.sa_mask);
    struct sigaction previous[std::size(StopSignals)] {};
    for (std::size_t index = 0; index < std::size(StopSignals); ++index) {
        sigaction(StopSignals[index], nullptr, &previous[index]);
        // A signal the front was told to ignore (nohup) stays ignored.
        if (previous[index].sa_handler != SIG_IGN)
            sigaction(StopSignals[index], &handler, nullptr);
    }

    const pid_t front = getpid();
    const pid_t child = fork();
    if (child == 0) {
#ifdef __linux__
        // FFmpeg is told to end when the front dies, even by SIGKILL; it
        // then closes its file and puts the console back as it was. The
        // front may already have died before this was set.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != front)
            _exit(128 + SIGTERM);
#else
        (void)front;
#endif
        for (std::size_t index = 0; index < std::size(StopSignals); ++index)
            sigaction(StopSignals[index], &previous[index], nullptr);
        signal(SIGPIPE, SIG_DFL);  // the front ignores it; an ignored signal outlives exec
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        dup2(messages[1], STDERR_FILENO);
        if (lockDescriptor >= 0)
            fcntl(lockDescriptor, F_SETFD, 0);
        execv(program.c_str(), argv.data());
        std::fprintf(stderr, "Cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(messages[1]);

    RunResult result;
    if (child < 0) {
        result.problem = std::strerror(errno);
    } else {
        g_encoder = child;
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        bool endedMidLine = false;
        const EncoderReport report = relayMessages(messages[0], endedMidLine);
        result = resultOf(waitFor(child));
        result.report = report;
        result.endedMidLine = endedMidLine;
        g_encoder = 0;
    }
    close(messages[0]);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    for (std::size_t index = 0; index < std::size(StopSignals); ++index)
        sigaction(StopSignals[index], &previous[index], nullptr);

    result.interrupted = g_signal != 0;
    result.interruptedByUser = g_signal == SIGINT;
    result.stopSignal = g_signal;
    g_signal = 0;
    return result;
}

bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    const std::vector<char *> argv = argumentVector(program, arguments);
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        if (nothing >= 0) {
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (child < 0)
        return false;
    return resultOf(waitFor(child)).succeeded();
}

bool consoleCanAnswer()
{
    return isatty(STDIN_FILENO) != 0;
}

#endif
