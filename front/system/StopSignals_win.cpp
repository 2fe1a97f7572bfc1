// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/StopSignals.h"

#include <windows.h>

namespace {

// Read and written by the console's handlers, which Windows calls on a
// thread of their own: globals, changed by interlocked calls only.
HANDLE g_encoder = nullptr;
const std::function<void()> *g_windowClosing = nullptr;
volatile LONG g_interrupted = 0;
volatile LONG g_interruptedByUser = 0;
volatile LONG g_stoppedBeforeRun = 0;

// Runs on a thread of its own when the console has news for us. FFmpeg,
// sharing the console, gets the same news and stops by itself.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    InterlockedExchange(&g_interrupted, 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&g_interruptedByUser, 1);
        return TRUE;  // keep the front alive to report and clean up
    }
    // The window is closing: Windows ends the front once this returns, so
    // the unfinished file has to go from here, after FFmpeg lets go of it.
    if (g_encoder)
        WaitForSingleObject(g_encoder, 4000);
    if (g_windowClosing && *g_windowClosing)
        (*g_windowClosing)();
    return TRUE;
}

// A Ctrl+C before FFmpeg runs (at the question) stops the front with a last
// line, as on Linux; while FFmpeg runs, onConsoleEvent comes first.
BOOL WINAPI onCtrlCBeforeRun(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedExchange(&g_stoppedBeforeRun, 1);
    // The question's read ends here; the answer is no.
    CancelIoEx(GetStdHandle(STD_INPUT_HANDLE), nullptr);
    return TRUE;
}

}  // namespace

void catchStopSignals()
{
    SetConsoleCtrlHandler(onCtrlCBeforeRun, TRUE);
}

int stopSignalReceived()
{
    return InterlockedCompareExchange(&g_stoppedBeforeRun, 0, 0) != 0 ? 2 : 0;
}

void watchConsoleDuringRun(void *process, const std::function<void()> &windowClosing)
{
    g_windowClosing = &windowClosing;
    g_encoder = process;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void stopWatchingConsole()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_encoder = nullptr;
    g_windowClosing = nullptr;
}

ConsoleInterruption takeConsoleInterruption()
{
    ConsoleInterruption taken;
    taken.interrupted = InterlockedExchange(&g_interrupted, 0) != 0;
    taken.byUser = InterlockedExchange(&g_interruptedByUser, 0) != 0;
    return taken;
}
