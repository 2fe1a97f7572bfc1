// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/EncoderProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStart.h"
#include "system/StopSignals.h"

namespace {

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

// FFmpeg's two pipes: its messages (standard error) and its progress.
struct Pipes
{
    int messages[2] = {-1, -1};
    int progress[2] = {-1, -1};
};

// Both pipes, or why not. Only the progress pipe's writing end outlives an
// exec: FFmpeg writes its progress to it by the descriptor's number, which
// it inherits, and the front starts nothing else while it is open.
std::string openPipes(Pipes &pipes)
{
    if (pipe(pipes.messages) != 0)
        return std::strerror(errno);
    if (pipe(pipes.progress) != 0) {
        const std::string problem = std::strerror(errno);
        close(pipes.messages[0]);
        close(pipes.messages[1]);
        return problem;
    }
    fcntl(pipes.messages[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipes.messages[1], F_SETFD, FD_CLOEXEC);
    fcntl(pipes.progress[0], F_SETFD, FD_CLOEXEC);
    return {};
}

constexpr std::chrono::seconds StopGrace{StopGraceSeconds};

// The time left until FFmpeg is ended, as poll() takes it: -1 for no
// stop yet, or once FFmpeg was ended.
int pollTimeout(const std::optional<std::chrono::steady_clock::time_point> &deadline, bool ended)
{
    if (!deadline || ended)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}

// Reads FFmpeg's messages and progress as they come, until FFmpeg has closed
// both, and passes them on. A console that is gone must not stop the
// reading: FFmpeg would block on a full pipe. After a stop, FFmpeg that
// has not finished in StopGrace is ended (endedByFront). The stop signals
// are let in only while poll() waits, so none comes between the look at
// the stop and the wait.
EncoderReport relay(int messages, int progress, const EncoderSinks &sinks, pid_t child,
                    bool &endedByFront)
{
    EncoderReport report;
    pollfd watched[2] = {{messages, POLLIN, 0}, {progress, POLLIN, 0}};
    char buffer[4096];
    const sigset_t stopSignals = stopSignalSet();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stopSignals, &before);
    const sigset_t waiting = withoutStopSignals(before);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (stopSignalReceived() != 0 && !deadline)
            deadline = std::chrono::steady_clock::now() + StopGrace;
        const int timeout = pollTimeout(deadline, endedByFront);
        if (timeout == 0) {
            kill(child, SIGKILL);
            endedByFront = true;
            continue;
        }
        timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
        const int ready = ppoll(watched, 2, timeout < 0 ? nullptr : &wait, &waiting);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd &channel : watched) {
            if (channel.fd < 0 || channel.revents == 0)
                continue;
            const ssize_t count = read(channel.fd, buffer, sizeof(buffer));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                channel.fd = -1;
                continue;
            }
            if (channel.fd == messages) {
                report.take(buffer, std::size_t(count), sinks.messages);
            } else {
                sinks.progress(buffer, std::size_t(count));
            }
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    report.finish(sinks.messages);
    return report;
}

// How FFmpeg starts: its messages into the pipe, the lock inherited, ended
// with the front, the stop signals' defaults back.
StartOptions startOptions(const Pipes &pipes, int lockDescriptor, const sigset_t *mask)
{
    StartOptions options;
    options.errorTo = pipes.messages[1];
    options.inherit = lockDescriptor;
    options.signalMask = mask;
    // FFmpeg is told to end when the front dies, even by SIGKILL; it then
    // closes its file and puts the console back as it was.
    options.endWithParent = true;
    // The front ignores SIGPIPE, and an ignored signal outlives exec.
    options.defaultSignals = {SIGPIPE};
    catchStopSignals();
    const std::vector<int> &caught = caughtStopSignals();
    options.defaultSignals.insert(options.defaultSignals.end(), caught.begin(), caught.end());
    return options;
}

// Starts FFmpeg and reads it to its end. Signals wait until the child's
// number is known, so none is lost between the start and the moment it
// could be passed on.
RunResult startAndRelay(const std::vector<std::string> &command, const Pipes &pipes,
                        int lockDescriptor, const EncoderSinks &sinks)
{
    const sigset_t stopSignals = stopSignalSet();
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &previousMask);
    int error = 0;
    // FFmpeg starts with the terminal's keys held back: the front passes
    // the stop on, once.
    const sigset_t encoderMask = encoderSignalMask(previousMask);
    const pid_t child =
        startProcess(command, startOptions(pipes, lockDescriptor, &encoderMask), error);
    close(pipes.messages[1]);
    close(pipes.progress[1]);
    RunResult result;
    if (child < 0) {
        result.problem = std::strerror(error);
    } else {
        passStopSignalsTo(child);
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        bool endedByFront = false;
        const EncoderReport report =
            relay(pipes.messages[0], pipes.progress[0], sinks, child, endedByFront);
        result = resultOf(waitForProcess(child));
        result.report = report;
        result.endedByFront = endedByFront;
        passStopSignalsTo(0);
    }
    close(pipes.messages[0]);
    close(pipes.progress[0]);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return result;
}

}  // namespace

RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const EncoderSinks &sinks, int lockDescriptor)
{
    Pipes pipes;
    if (std::string problem = openPipes(pipes); !problem.empty()) {
        RunResult result;
        result.problem = problem;
        return result;
    }
    std::vector<std::string> command{program};
    for (const std::string &option : sinks.options("pipe:" + std::to_string(pipes.progress[1])))
        command.push_back(option);
    command.insert(command.end(), arguments.begin(), arguments.end());

    RunResult result = startAndRelay(command, pipes, lockDescriptor, sinks);
    const int signal = stopSignalReceived();
    result.interrupted = signal != 0;
    result.interruptedByUser = signal == SIGINT;
    result.stopSignal = signal;
    return result;
}
