#include "system/StopSignals.h"

namespace {

// Written by the signal handler, so globals of a type it may write.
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
}
