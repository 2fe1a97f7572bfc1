// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RUNRESULT_H
#define RUNRESULT_H

#include <string>

#include "encoder/EncoderReport.h"

// How long FFmpeg has to close its file once a stop was passed on, before
// the front ends it: an AVI's index is written in moments, but FFmpeg that
// waits for its source (a pipe nobody writes to) never gets to it.
constexpr int StopGraceSeconds = 8;

// How a run of FFmpeg ended, as the process runner saw it.
struct RunResult
{
    enum Ending {
        Exited,      // status is FFmpeg's exit status
        Killed,      // status is the signal that ended FFmpeg (POSIX only)
        NotStarted,  // problem says why
    };

    Ending ending = NotStarted;
    int status = 0;
    // The run was stopped from outside: the console closed, Ctrl+C, or the
    // front was told to end. FFmpeg is then ended too, never left behind.
    bool interrupted = false;
    // Of those, the user's own Ctrl+C (or Ctrl+Break): a stop that keeps
    // what was converted, where the others throw it away.
    bool interruptedByUser = false;
    // The signal the front was stopped by (POSIX), 0 for none.
    int stopSignal = 0;
    // FFmpeg did not finish in time after the stop was passed on, and the
    // front ended it (POSIX).
    bool endedByFront = false;
    std::string problem;
    // What FFmpeg said about the run, where its messages pass the front.
    EncoderReport report;
    // The run's sound had an FFmpeg of its own (see SoundApart), and it
    // failed by itself, not ended by the front or by the picture's FFmpeg
    // no longer reading: the file's sound may stop short. soundProblem says
    // how, with its last words.
    bool soundFailed = false;
    std::string soundProblem;

    bool succeeded() const { return ending == Exited && status == 0 && !soundFailed; }
};

#endif
