// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WATCHED_H
#define WATCHED_H

#include <sys/types.h>

// A process watched through a descriptor of its own: its end is one event,
// whoever collects its status, and its number can never be taken by another
// process in between. (Debian 12's <sys/pidfd.h> cannot be used from C++, so
// the calls are made directly.)
class Watched
{
public:
    explicit Watched(pid_t pid);
    ~Watched();
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    bool watching() const { return m_descriptor >= 0; }
    // Ends it, if it is still there: a check that failed half-way must not
    // leave behind a process the test stopped.
    void kill() const;
    // Whether it ended within the time given.
    bool ends(int timeoutMs) const;

private:
    int m_descriptor;
};

#endif
