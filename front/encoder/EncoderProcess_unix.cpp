// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/EncoderProcess.h"

#include <cerrno>
#include <cstdlib>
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
#include "encoder/LineSplitter.h"
#include "encoder/SoundEnding.h"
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

// The sound's FFmpeg, when the run has one: its MP3 goes into the picture's
// FFmpeg's standard input, its messages to the front.
struct SoundChild
{
    pid_t pid = -1;
    int messages = -1;  // the reading end
    LineSplitter lines{"\n\r", 1000};
    std::string lastLine;

    void take(const char *bytes, std::size_t count)
    {
        lines.take(bytes, count, [this](const std::string &line, char) {
            if (!line.empty())
                lastLine = line;
        });
    }
};

constexpr std::chrono::seconds StopGrace{StopGraceSeconds};

// How FFmpeg is told to open a descriptor it inherits.
constexpr const char *DescriptorPrefix = "/proc/self/fd/";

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
                    bool &endedByFront, SoundChild &sound)
{
    EncoderReport report;
    pollfd watched[3] = {{messages, POLLIN, 0}, {progress, POLLIN, 0}, {sound.messages, POLLIN, 0}};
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
        const int ready = ppoll(watched, 3, timeout < 0 ? nullptr : &wait, &waiting);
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
            } else if (channel.fd == sound.messages) {
                sound.take(buffer, std::size_t(count));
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

// Starts the sound's FFmpeg, its MP3 into the pipe whose reading end the
// picture's FFmpeg keeps. The sound's keeps no other: the picture's FFmpeg
// sees the MP3 end when the sound's does, and the progress pipe ends with
// the picture's FFmpeg. The same signals as the
// picture's: the terminal's keys held back.
int startSound(const std::vector<std::string> &command, SoundChild &sound, SoundPipe &pipe,
               const Pipes &pipes, const sigset_t *mask)
{
    int messages[2] = {-1, -1};
    if (pipe2(messages, O_CLOEXEC) != 0)
        return errno;
    StartOptions options;
    options.inputFromNull = true;
    options.outputTo = pipe.writing();
    options.errorTo = messages[1];
    options.signalMask = mask;
    options.endWithParent = true;
    options.defaultSignals = {SIGPIPE};
    const std::vector<int> &caught = caughtStopSignals();
    options.defaultSignals.insert(options.defaultSignals.end(), caught.begin(), caught.end());
    // Of the descriptors the front leaves open for FFmpeg (the new video,
    // the progress pipe), the sound's keeps only those its command names:
    // the source.
    options.keepOnly = true;
    for (const std::string &word : command) {
        if (word.rfind(DescriptorPrefix, 0) == 0)
            options.keep.push_back(std::atoi(word.c_str() + std::strlen(DescriptorPrefix)));
    }
    int error = 0;
    sound.pid = startProcess(command, options, error);
    pipe.closeWriting();
    close(messages[1]);
    if (sound.pid < 0) {
        close(messages[0]);
        return error;
    }
    sound.messages = messages[0];
    // Now only the picture's FFmpeg is started: it keeps the reading end.
    fcntl(pipe.reading(), F_SETFD, 0);
    return 0;
}

// Once the picture's FFmpeg is gone. Unless the run was stopped, the sound's
// FFmpeg is waited for, in the stop's grace: after a finished picture it has
// closed its end already and is ending; after a failed one it may have
// failed first, which is then why, or it ends on the pipe nobody reads. It
// is ended by the front only after a stop, or when the grace runs out.
SoundEnding endSound(SoundChild &sound, bool waited)
{
    SoundEnding ending;
    int status = 0;
    pid_t gone = waitpid(sound.pid, &status, WNOHANG);
    if (gone == 0 && waited) {
        pollfd watched{sound.messages, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + StopGrace;
        char buffer[4096];
        while (watched.fd >= 0 && std::chrono::steady_clock::now() < deadline) {
            if (poll(&watched, 1, 100) > 0) {
                const ssize_t count = read(sound.messages, buffer, sizeof(buffer));
                if (count <= 0 && !(count < 0 && errno == EINTR))
                    watched.fd = -1;
                else if (count > 0)
                    sound.take(buffer, std::size_t(count));
            }
        }
        // Its messages end when it does: then it is only waited for, and how
        // it ended is its own.
        gone =
            watched.fd < 0 ? waitpid(sound.pid, &status, 0) : waitpid(sound.pid, &status, WNOHANG);
    }
    if (gone == 0) {
        kill(sound.pid, SIGKILL);
        ending.endedByFront = true;
    }
    if (gone == 0 || gone < 0)
        status = waitForProcess(sound.pid);
    char buffer[4096];
    for (ssize_t count; (count = read(sound.messages, buffer, sizeof(buffer))) != 0;) {
        if (count < 0 && errno != EINTR)
            break;
        if (count > 0)
            sound.take(buffer, std::size_t(count));
    }
    close(sound.messages);
    if (const std::string rest = sound.lines.rest(); !rest.empty())
        sound.lastLine = rest;
    ending.lastLine = sound.lastLine;
    if (status >= 0 && WIFSIGNALED(status)) {
        ending.exited = false;
        ending.status = WTERMSIG(status);
        ending.pipeClosed = ending.status == SIGPIPE;
    } else if (status >= 0) {
        ending.status = WEXITSTATUS(status);
    }
    return ending;
}

// Starts FFmpeg and reads it to its end. Signals wait until the child's
// number is known, so none is lost between the start and the moment it
// could be passed on.
RunResult startAndRelay(const std::vector<std::string> &command, const Pipes &pipes,
                        int lockDescriptor, const EncoderSinks &sinks,
                        const std::vector<std::string> &soundCommand, SoundPipe *soundPipe)
{
    const sigset_t stopSignals = stopSignalSet();
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &previousMask);
    int error = 0;
    // FFmpeg starts with the terminal's keys held back: the front passes
    // the stop on, once.
    const sigset_t encoderMask = encoderSignalMask(previousMask);
    StartOptions options = startOptions(pipes, lockDescriptor, &encoderMask);
    SoundChild sound;
    if (!soundCommand.empty() && soundPipe)
        error = startSound(soundCommand, sound, *soundPipe, pipes, &encoderMask);
    const pid_t child = error != 0 ? -1 : startProcess(command, options, error);
    close(pipes.messages[1]);
    close(pipes.progress[1]);
    if (soundPipe)
        soundPipe->closeReading();
    RunResult result;
    if (child < 0) {
        result.problem = std::strerror(error);
    } else {
        passStopSignalsTo(child);
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        bool endedByFront = false;
        const EncoderReport report =
            relay(pipes.messages[0], pipes.progress[0], sinks, child, endedByFront, sound);
        result = resultOf(waitForProcess(child));
        result.report = report;
        result.endedByFront = endedByFront;
        passStopSignalsTo(0);
    }
    if (sound.pid >= 0) {
        const bool stopped =
            stopSignalReceived() != 0 || result.report.stoppedByKey || result.endedByFront;
        result.soundProblem = soundProblemOf(endSound(sound, !stopped));
        result.soundFailed = !result.soundProblem.empty();
    }
    close(pipes.messages[0]);
    close(pipes.progress[0]);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return result;
}

}  // namespace

RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const EncoderSinks &sinks, int lockDescriptor,
                       const std::vector<std::string> &soundArguments, SoundPipe *soundPipe)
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

    std::vector<std::string> soundCommand;
    if (!soundArguments.empty() && soundPipe && soundPipe->isOpen()) {
        soundCommand.push_back(program);
        soundCommand.insert(soundCommand.end(), soundArguments.begin(), soundArguments.end());
    }
    RunResult result =
        startAndRelay(command, pipes, lockDescriptor, sinks, soundCommand, soundPipe);
    const int signal = stopSignalReceived();
    result.interrupted = signal != 0;
    result.interruptedByUser = signal == SIGINT;
    result.stopSignal = signal;
    return result;
}
