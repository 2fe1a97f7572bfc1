// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyRun.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Watched.h"

// Runs a command on a pseudo-terminal of its own, so a test can type to it, wait for what it says
// and learn how it ended. Starting forks the child; after that output is collected only while a
// wait or the finish is reading, and the terminal and the optional error pipe both add to one
// text. Finishing reaps the child and forgets its process id, so the destructor kills only a child
// not yet reaped.
extern char **environ;

namespace {

QByteArrayList encoded(const QStringList &strings)
{
    QByteArrayList bytes;
    for (const QString &string : strings)
        bytes << QFile::encodeName(string);
    return bytes;
}

}  // namespace

PtyRun::PtyRun(const QByteArrayList &command, const QByteArray &folder, Errors errors,
               const QByteArrayList &settings)
{
    start(command, folder, errors, settings);
}

PtyRun::PtyRun(const QStringList &command, const QString &folder, Errors errors)
{
    start(encoded(command), QFile::encodeName(folder), errors);
}

void PtyRun::start(const QByteArrayList &command, const QByteArray &folder, Errors errors,
                   const QByteArrayList &settings)
{
    // Everything the child needs is made here: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<char *> argv;
    // The pointers borrow the arguments' own bytes, so command must stay unchanged until the fork;
    // the child then has its own copy.
    for (const QByteArray &argument : command)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    // A setting names its variable "NAME=", a bare "NAME" too: that one is
    // left out of the environment.
    const auto nameOf = [](const QByteArray &variable) {
        // The "=" is kept so that whole names are compared: "TERM=" does not match a variable
        // called TERMINFO.
        return variable.contains('=') ? variable.left(variable.indexOf('=') + 1) : variable + '=';
    };
    QByteArrayList environment;
    QByteArrayList named;
    for (const QByteArray &setting : settings) {
        named << nameOf(setting);
        if (setting.contains('='))
            environment << setting;
    }
    // The tests' own TERM is not passed on: the child gets the one in settings, none when a bare
    // "TERM" is given, or else xterm.
    if (!named.contains("TERM="))
        environment << "TERM=xterm";
    for (char **variable = environ; *variable; ++variable) {
        if (!named.contains(nameOf(*variable)) && nameOf(*variable) != "TERM=")
            environment << *variable;
    }
    std::vector<char *> envp;
    for (const QByteArray &variable : environment)
        envp.push_back(const_cast<char *>(variable.constData()));
    envp.push_back(nullptr);

    int error[2] = {-1, -1};
    // Both ends close on exec, but the copy dup2 makes as standard error does not, so the program
    // keeps just that one.
    if (errors == Errors::ToPipe && pipe2(error, O_CLOEXEC) != 0)
        return;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    m_pid = forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid == 0) {
        if (errors == Errors::ToPipe)
            dup2(error[1], STDERR_FILENO);
        // _exit leaves out the exit handlers and buffered output copied from the test process.
        // Status 120 means the folder could not be entered, 121 that the program could not be
        // started.
        if (chdir(folder.constData()) != 0)
            _exit(120);
        // execve does not search PATH, and a relative program path is resolved from folder, which
        // has been entered by now.
        execve(argv[0], argv.data(), envp.data());
        _exit(121);
    }
    m_masterOpen = m_pid > 0;
    if (errors == Errors::ToPipe) {
        // While the parent held this end too, the pipe would never read as ended.
        close(error[1]);
        m_error = error[0];
        if (m_pid < 0) {
            close(m_error);
            m_error = -1;
        }
    }
}

PtyRun::~PtyRun()
{
    // Zero from waitpid means the child is still running; one that has ended is reaped by this
    // same call.
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (const int descriptor : {m_master, m_error}) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

bool PtyRun::type(const QByteArray &keys)
{
    return m_master >= 0 && write(m_master, keys.constData(), size_t(keys.size())) == keys.size();
}

bool PtyRun::waitFor(const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The text is looked for in everything said so far, so something printed before the call
    // matches without any reading.
    while (!m_said.contains(text) && !deadline.hasExpired()
           && readSome(int(deadline.remainingTime()))) {
    }
    return m_said.contains(text);
}

bool PtyRun::waitFor(const QRegularExpression &pattern, int timeoutMs)
{
    const auto found = [&] { return pattern.match(QString::fromUtf8(m_said)).hasMatch(); };
    QDeadlineTimer deadline(timeoutMs);
    while (!found() && !deadline.hasExpired() && readSome(int(deadline.remainingTime()))) {
    }
    return found();
}

int PtyRun::finish(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && readSome(int(deadline.remainingTime()))) {
    }
    // The terminal ends lines with "\r\n". They are changed only here, when a pair split over two
    // reads is whole again, so a waitFor before this must expect "\r\n".
    m_said.replace("\r\n", "\n");
    int status = 0;
    // On a timeout the process id is kept, so the destructor still kills and reaps the child.
    if (m_pid <= 0 || !Watched(m_pid).ends(int(deadline.remainingTime()))
        || waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    m_pid = -1;
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool PtyRun::readSome(int timeoutMs)
{
    // A terminal every program has closed reads as an error, not an end:
    // it is no longer asked, but kept open until the run goes.
    pollfd watched[2] = {{m_masterOpen ? m_master : -1, POLLIN, 0}, {m_error, POLLIN, 0}};
    if (watched[0].fd < 0 && watched[1].fd < 0)
        return false;
    // A negative timeout would make poll wait without limit, so it becomes 0. A descriptor of -1
    // is ignored by poll.
    if (poll(watched, 2, timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return false;
    bool any = false;
    for (pollfd &channel : watched) {
        // A hang-up is read like data, since bytes may still be waiting; the channel is given up
        // only when a read returns none.
        if (channel.fd < 0 || !(channel.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t count = read(channel.fd, buffer, sizeof(buffer));
        if (count > 0) {
            m_said.append(buffer, int(count));
            any = true;
        } else if (channel.fd == m_error) {
            close(m_error);
            m_error = -1;
        } else {
            m_masterOpen = false;
        }
    }
    // True while a channel is open, even if this call read nothing, so the callers' loops go on
    // until both are done or the time is up.
    return any || m_masterOpen || m_error >= 0;
}
