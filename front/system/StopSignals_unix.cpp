// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/StopSignals.h"

namespace {

// Written by the signal handler, so globals of a type it may write.
volatile sig_atomic_t g_encoder = 0;
volatile sig_atomic_t g_signal = 0;
// The one stop FFmpeg is told of has been sent.
volatile sig_atomic_t g_passed = 0;

// The signals that mean "stop": a closed terminal window, Ctrl+C, Ctrl+\,
// a request to end, and every other signal whose default would end the
// front without a word. The front stays to report and clean up.
constexpr int StopSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The stop signals the front takes (not ignored when it started); FFmpeg
// gets their default action back.
std::vector<int> g_caught;

void onStopSignal(int signal, siginfo_t *, void *)
{
    // The first stop is the one that counts.
    if (g_signal == 0)
        g_signal = signal;
    // FFmpeg does not get the terminal's keys as signals (see
    // encoderSignalMask): it is told once, with the request to end that
    // it closes its file on. A second signal makes FFmpeg 5.1 break off
    // writing, and a fourth drops the file at once, so later stops, from
    // a user pressing Ctrl+C again, are not passed on.
    if (g_encoder > 0 && g_passed == 0) {
        g_passed = 1;
        kill(pid_t(g_encoder), SIGTERM);
    }
}

}  // namespace

void catchStopSignals()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    struct sigaction handler
    {
    };
    handler.sa_sigaction = onStopSignal;
    // No SA_RESTART: a wait for the folder or an answer ends on the signal.
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    for (const int signal : StopSignals) {
        struct sigaction previous
        {
        };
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

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : StopSignals)
        sigaddset(&set, signal);
    return set;
}

sigset_t withoutStopSignals(sigset_t mask)
{
    for (const int signal : StopSignals)
        sigdelset(&mask, signal);
    return mask;
}

const std::vector<int> &caughtStopSignals()
{
    return g_caught;
}

void passStopSignalsTo(pid_t process)
{
    g_encoder = process;
    if (process <= 0)
        g_passed = 0;
    // A stop that came before FFmpeg started is passed on now: the
    // signals were held back until its number was known.
    if (process > 0 && g_signal != 0 && g_passed == 0) {
        g_passed = 1;
        kill(process, SIGTERM);
    }
}

sigset_t encoderSignalMask(sigset_t mask)
{
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGQUIT);
    return mask;
}
