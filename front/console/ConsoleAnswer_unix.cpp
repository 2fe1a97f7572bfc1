// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleAnswer.h"

#include <cerrno>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "system/StopSignals.h"

bool readAnswer(std::string &line)
{
    line.clear();
    // The stop signals are held back until the wait itself lets them in, so
    // that one that comes just before cannot be missed.
    const sigset_t stopSignals = stopSignalSet();
    sigset_t waiting;
    sigprocmask(SIG_BLOCK, &stopSignals, &waiting);
    waiting = withoutStopSignals(waiting);
    bool answered = false;
    for (;;) {
        if (stopSignalReceived() != 0)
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
    return answered || (!line.empty() && stopSignalReceived() == 0);
}

bool consoleCanAnswer()
{
    return isatty(STDIN_FILENO) != 0;
}
