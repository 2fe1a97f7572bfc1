#include "encoder/EncoderProcess.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/ConsoleView.h"
#include "files/OutputFile.h"
#include "ProcessStart.h"

namespace {

volatile sig_atomic_t g_encoder = 0;
volatile sig_atomic_t g_signal = 0;

// The signals that mean "stop": a closed terminal window, Ctrl+C, Ctrl+\,
// and a request to end. The front stays to report and clean up.
constexpr int StopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The stop signals the front takes (not ignored when it started); FFmpeg
// gets their default action back.
std::vector<int> g_caught;

void onStopSignal(int signal, siginfo_t *info, void *)
{
    g_signal = signal;
    // The terminal sends Ctrl+C and Ctrl+\ to FFmpeg as well, and FFmpeg
    // ends cleanly on them; the same signal sent to the front alone (kill)
    // is passed on, as the terminal would have. A hang-up may reach only
    // the front, and FFmpeg would go on encoding for a console that is no
    // longer there.
    const bool fromTerminal = info && info->si_code == SI_KERNEL;
    if (g_encoder > 0 && (signal == SIGHUP || signal == SIGTERM || !fromTerminal))
        kill(pid_t(g_encoder), signal);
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

// Reads FFmpeg's messages and progress as they come, until FFmpeg has closed
// both, and passes them to the view. A console that is gone must not stop
// the reading: FFmpeg would block on a full pipe.
EncoderReport relay(int messages, int progress, ConsoleView &view)
{
    EncoderReport report;
    pollfd watched[2] = {{messages, POLLIN, 0}, {progress, POLLIN, 0}};
    char buffer[4096];
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (poll(watched, 2, -1) < 0) {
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
                view.takeMessages(buffer, std::size_t(count));
                report.take(buffer, std::size_t(count));
            } else {
                view.takeProgress(buffer, std::size_t(count));
            }
        }
    }
    report.finish();
    return report;
}

} // namespace

RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const OutputFile &, int lockDescriptor, ConsoleView &view)
{
    int messages[2];
    int progress[2];
    if (pipe(messages) != 0) {
        RunResult result;
        result.problem = std::strerror(errno);
        return result;
    }
    if (pipe(progress) != 0) {
        RunResult result;
        result.problem = std::strerror(errno);
        close(messages[0]);
        close(messages[1]);
        return result;
    }
    fcntl(messages[0], F_SETFD, FD_CLOEXEC);
    fcntl(messages[1], F_SETFD, FD_CLOEXEC);
    // FFmpeg writes its progress to the pipe by the descriptor's number,
    // which it inherits: the front starts nothing else while it is open.
    fcntl(progress[0], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> all{program};
    for (const std::string &option : view.encoderOptions("pipe:" + std::to_string(progress[1])))
        all.push_back(option);
    all.insert(all.end(), arguments.begin(), arguments.end());

    // Signals wait until the child's number is known, so none is lost
    // between the start and the moment it could be passed on.
    sigset_t stopSignals;
    sigset_t previousMask;
    sigemptyset(&stopSignals);
    for (const int signal : StopSignals)
        sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &previousMask);

    StartOptions options;
    options.errorTo = messages[1];
    options.inherit = lockDescriptor;
    options.signalMask = &previousMask;
    // FFmpeg is told to end when the front dies, even by SIGKILL; it then
    // closes its file and puts the console back as it was.
    options.endWithParent = true;
    // The front ignores SIGPIPE, and an ignored signal outlives exec.
    options.defaultSignals = {SIGPIPE};

    catchStopSignals();
    options.defaultSignals.insert(options.defaultSignals.end(), g_caught.begin(), g_caught.end());

    int error = 0;
    const pid_t child = startProcess(all, options, error);
    close(messages[1]);
    close(progress[1]);

    RunResult result;
    if (child < 0) {
        result.problem = std::strerror(error);
    } else {
        g_encoder = child;
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        const EncoderReport report = relay(messages[0], progress[0], view);
        result = resultOf(waitForProcess(child));
        result.report = report;
        g_encoder = 0;
    }
    close(messages[0]);
    close(progress[0]);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);

    result.interrupted = g_signal != 0;
    result.interruptedByUser = g_signal == SIGINT;
    result.stopSignal = g_signal;
    return result;
}

void catchStopSignals()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    struct sigaction handler {};
    handler.sa_sigaction = onStopSignal;
    // No SA_RESTART: a wait for the folder or an answer ends on the signal.
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    for (const int signal : StopSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        // A signal the front was told to ignore (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            sigaction(signal, &handler, nullptr);
            g_caught.push_back(signal);
        }
    }
}

int stopSignalReceived()
{
    return g_signal;
}

bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    StartOptions options;
    options.quiet = true;
    int error = 0;
    const pid_t child = startProcess(all, options, error);
    if (child < 0)
        return false;
    return resultOf(waitForProcess(child)).succeeded();
}

bool readAnswer(std::string &line)
{
    line.clear();
    // The stop signals are held back until the wait itself lets them in, so
    // that one that comes just before cannot be missed.
    sigset_t stopSignals;
    sigset_t waiting;
    sigemptyset(&stopSignals);
    for (const int signal : StopSignals)
        sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &waiting);
    for (const int signal : StopSignals)
        sigdelset(&waiting, signal);
    bool answered = false;
    for (;;) {
        if (g_signal != 0)
            break;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &waiting) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char character = 0;
        const ssize_t count = read(STDIN_FILENO, &character, 1);
        if (count <= 0)
            break;
        if (character == '\n') {
            answered = true;
            break;
        }
        if (line.size() < 256)
            line += character;
    }
    sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);
    return answered || (!line.empty() && g_signal == 0);
}

bool consoleCanAnswer()
{
    return isatty(STDIN_FILENO) != 0;
}

