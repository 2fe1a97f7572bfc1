// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RUNOUTCOME_H
#define RUNOUTCOME_H

#include "console/TerminalTitle.h"
#include "encoder/RunResult.h"
#include "run/RunEnding.h"

// How a run of FFmpeg stopped, from what the process runner saw.
RunStop stopOf(const RunResult &result);

// The facts of the end that the run itself tells: how it stopped, its
// status, why it did not start, a full disk. What it wrote is read from
// the file by the caller.
RunFacts factsOfRun(const RunResult &result);

// What the window's title says of how the run ended.
RunState stateOf(const RunFacts &facts, const Ending &ending);

#endif
