// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalStart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStart.h"
#include "VisibleText.h"

namespace {

// What a terminal writes before it fails is kept for the user up to here.
constexpr std::size_t SaidLimit = 4096;

// A named pipe in a folder of its own that the console writes a line into
// once it runs. Ours stays open for reading and writing, so the console's
// write never waits; it is unlinked before it is closed, so a console that
// starts after we gave up finds nothing to write into and runs nothing.
class StartSign
{
public:
    StartSign()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexor-console-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            error = errno;
            return;
        }
        m_folder = pattern;
        path = m_folder + "/started";
        if (mkfifo(path.c_str(), 0600) != 0
            || (fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0)
            error = errno;
    }
    ~StartSign()
    {
        if (!m_folder.empty()) {
            unlink(path.c_str());
            rmdir(m_folder.c_str());
        }
        if (fd >= 0)
            close(fd);
    }
    StartSign(const StartSign &) = delete;
    StartSign &operator=(const StartSign &) = delete;

    std::string path;
    int fd = -1;
    int error = 0;

private:
    std::string m_folder;
};

// Linux tells of a child's end on a descriptor; elsewhere the watch looks
// again every few milliseconds.
int childEndDescriptor(pid_t child)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

// Reads what is there without waiting; false once the writers are gone.
bool readAvailable(int fd, std::string &said)
{
    char buffer[1024];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            if (said.size() < SaidLimit)
                said.append(buffer, std::size_t(count));
            continue;
        }
        return count < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

// The terminal's messages still go where they always went, the program's
// standard error, made visible; and it is reaped once it ends.
void passOnInBackground(pid_t child, bool ended, int errorFd, std::string said)
{
    std::thread([child, ended, errorFd, said] {
        std::string text = said;
        const int flags = fcntl(errorFd, F_GETFL);
        fcntl(errorFd, F_SETFL, flags & ~O_NONBLOCK);
        for (;;) {
            if (!text.empty()) {
                const std::string visible = visibleLines(text);
                std::fwrite(visible.data(), 1, visible.size(), stderr);
                std::fflush(stderr);
                text.clear();
            }
            char buffer[1024];
            const ssize_t count = read(errorFd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            text.assign(buffer, std::size_t(count));
        }
        close(errorFd);
        if (!ended)
            waitForProcess(child);
    }).detach();
}

int exitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A started terminal as its watch knows it.
struct TerminalWatch
{
    pid_t child = -1;
    int errorFd = -1;    // the read end of its standard error; -1 once closed
    bool ended = false;  // reaped, its wait status in status
    int status = 0;
    bool started = false;  // the console said it runs
};

// Starts the terminal in a session of its own, so that nothing sent to the
// program's terminal reaches it, its standard error into a pipe whose read
// end the watch keeps. False, with the reason in said, where it could not.
bool startTerminal(const Terminal &terminal, const std::vector<std::string> &encoderArguments,
                   const StartSign &sign, TerminalWatch &watch, std::string &said)
{
    int errorPipe[2];
    if (sign.error != 0 || pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        said = std::strerror(sign.error != 0 ? sign.error : errno);
        return false;
    }
    StartOptions options;
    options.newSession = true;
    options.errorTo = errorPipe[1];
    int error = 0;
    watch.child =
        startProcess(terminalArguments(terminal, encoderArguments, sign.path), options, error);
    close(errorPipe[1]);
    if (watch.child < 0) {
        close(errorPipe[0]);
        said = std::strerror(error);
        return false;
    }
    watch.errorFd = errorPipe[0];
    return true;
}

// Waits up to left for the console's sign, the terminal's words or its end,
// keeping its words in said. False when the watch is over: the console
// started, or there is nothing to wait on.
bool waitOnce(TerminalWatch &watch, int signFd, int childEnd, std::chrono::milliseconds left,
              std::string &said)
{
    pollfd watched[3] = {
        {signFd, POLLIN, 0}, {watch.errorFd, POLLIN, 0}, {watch.ended ? -1 : childEnd, POLLIN, 0}};
    const bool ticking = !watch.ended && childEnd < 0;
    const int timeout = int(ticking ? std::min<long long>(left.count(), 20) : left.count());
    if (poll(watched, 3, timeout) < 0 && errno != EINTR)
        return false;
    if (watched[0].revents & POLLIN) {
        watch.started = true;
        return false;
    }
    if (watch.errorFd >= 0 && watched[1].revents && !readAvailable(watch.errorFd, said)) {
        close(watch.errorFd);
        watch.errorFd = -1;
    }
    return true;
}

// Watches the terminal until the console says it started, the terminal
// fails, or the time allowed is over; what it writes meanwhile is kept in said.
void watchTerminal(TerminalWatch &watch, int signFd, std::chrono::milliseconds allowed,
                   std::string &said)
{
    const int childEnd = childEndDescriptor(watch.child);
    const auto deadline = std::chrono::steady_clock::now() + allowed;
    for (;;) {
        if (!watch.ended && waitpid(watch.child, &watch.status, WNOHANG) == watch.child)
            watch.ended = true;
        // A terminal that failed is done with; one that ended well may have
        // handed the console to a server of its own, which starts it later.
        if (watch.ended && exitStatusOf(watch.status) != 0)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitOnce(watch, signFd, childEnd, left, said))
            break;
    }
    if (childEnd >= 0)
        close(childEnd);
    if (watch.errorFd >= 0)
        readAvailable(watch.errorFd, said);
}

// The console runs: the terminal's words still go to the program's standard
// error, and the terminal is reaped once it ends.
void leaveRunning(const TerminalWatch &watch, const std::string &said)
{
    if (watch.errorFd >= 0)
        passOnInBackground(watch.child, watch.ended, watch.errorFd, said);
    else if (!watch.ended)
        std::thread([child = watch.child] { waitForProcess(child); }).detach();
}

// The console did not start: a terminal still running is ended, failure
// says how the attempt ended, and what the terminal wrote goes to the
// program's standard error as well, as it always did.
void concludeFailure(const TerminalWatch &watch, TerminalAttempt &failure)
{
    if (!watch.ended) {
        kill(-watch.child, SIGKILL);  // its session's process group: it and what it started
        waitForProcess(watch.child);
        failure.outcome = TerminalAttempt::NoConsoleInTime;
    } else if (exitStatusOf(watch.status) != 0) {
        failure.outcome = TerminalAttempt::Failed;
        failure.exitStatus = exitStatusOf(watch.status);
    } else {
        failure.outcome = TerminalAttempt::EndedWithoutConsole;
    }
    if (watch.errorFd >= 0)
        close(watch.errorFd);
    const std::string visible = visibleLines(failure.said);
    std::fwrite(visible.data(), 1, visible.size(), stderr);
    failure.said = visibleFirstLine(failure.said);
}

}  // namespace

bool startConsoleIn(const Terminal &terminal, const std::vector<std::string> &encoderArguments,
                    std::chrono::milliseconds allowed, TerminalAttempt &failure)
{
    failure = TerminalAttempt{};
    failure.terminal = terminal.program;
    failure.outcome = TerminalAttempt::CouldNotStart;

    StartSign sign;
    TerminalWatch watch;
    if (!startTerminal(terminal, encoderArguments, sign, watch, failure.said))
        return false;
    watchTerminal(watch, sign.fd, allowed, failure.said);
    if (watch.started) {
        leaveRunning(watch, failure.said);
        failure = TerminalAttempt{};
        return true;
    }
    concludeFailure(watch, failure);
    return false;
}
