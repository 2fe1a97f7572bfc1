// SPDX-License-Identifier: GPL-3.0-or-later
#include "Watched.h"

#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

// Opens a pidfd through which the process is signalled and awaited; when that fails, kill() does
// nothing and ends() answers false.
Watched::Watched(pid_t pid)
    : m_descriptor(int(syscall(SYS_pidfd_open, pid, 0)))
{}

Watched::~Watched()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

void Watched::kill() const
{
    if (m_descriptor >= 0)
        syscall(SYS_pidfd_send_signal, m_descriptor, SIGKILL, nullptr, 0);
}

bool Watched::ends(int timeoutMs) const
{
    pollfd watched{m_descriptor, POLLIN, 0};
    // poll() would wait forever on a negative timeout, so it becomes a single check.
    return m_descriptor >= 0 && poll(&watched, 1, timeoutMs < 0 ? 0 : timeoutMs) == 1;
}
