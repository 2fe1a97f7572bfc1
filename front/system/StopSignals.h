// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STOPSIGNALS_H
#define STOPSIGNALS_H

#include <functional>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#endif

// Every way of stopping the front: Ctrl+C, Ctrl+\, a closed window, a
// request to end. The handlers are the system's, called from outside the
// program's flow, so what they set is kept in globals of this file's own.

// Takes the stop signals from now until the front ends, so that every way
// of stopping, also at the question or while waiting for the folder, ends
// with a last line. A signal the front was told to ignore stays ignored.
// Call once, first; later calls do nothing.
void catchStopSignals();

// The stop signal received so far (POSIX numbers; Ctrl+C is 2 everywhere),
// 0 for none.
int stopSignalReceived();

#ifdef _WIN32
// While FFmpeg (process, a HANDLE) runs in a conversion, the console's
// events come to a handler of the run's own: a Ctrl+C keeps the front
// alive to report, and a closing window calls windowClosing once FFmpeg has
// let go of its file, as Windows ends the front right after.
void watchConsoleDuringRun(void *process, const std::function<void()> &windowClosing);
void stopWatchingConsole();

// Whether a console event came during the run, and whether it was the
// user's Ctrl+C (or Ctrl+Break); taken, so that the next run starts afresh.
struct ConsoleInterruption
{
    bool interrupted = false;
    bool byUser = false;
};
ConsoleInterruption takeConsoleInterruption();
#else
// The stop signals as a set, to hold them back while the front starts FFmpeg
// or waits for an answer.
sigset_t stopSignalSet();
// mask with the stop signals let in.
sigset_t withoutStopSignals(sigset_t mask);
// The stop signals the front took: FFmpeg gets their default action back.
const std::vector<int> &caughtStopSignals();
// The process the first stop is passed on to, once, as a request to end
// (SIGTERM), whatever the stop was; 0 for none.
void passStopSignalsTo(pid_t process);
// mask with the terminal's keys' signals (Ctrl+C, Ctrl+\) held back, for
// FFmpeg: the terminal sends them to its whole process group at every
// press, and FFmpeg is to hear of one stop only, from the front.
sigset_t encoderSignalMask(sigset_t mask);
#endif

#endif
