// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunOutcome.h"

namespace {

constexpr int CtrlC = 2;  // SIGINT, the same number on every system

}  // namespace

RunStop stopOf(const RunResult &result)
{
    switch (result.ending) {
    case RunResult::NotStarted:
        return RunStop::NotStarted;
    case RunResult::Killed:
        return RunStop::Killed;
    case RunResult::Exited:
        break;
    }
    // A stop the user asked for, after which FFmpeg closed its file properly.
    if ((result.report.stoppedByKey && result.status == 0)
        || (result.interruptedByUser && result.report.closedOnSignal))
        return RunStop::StoppedByUser;
    if (result.stopSignal != 0)
        return RunStop::StoppedFromOutside;
    // A stop from outside that FFmpeg took for a clean end (Windows) is no
    // finished conversion.
    // FFmpeg 5.1 exits with 0 after a trailer it could not write; that too
    // is no finished conversion.
    // A sound that stopped short is none either.
    return result.status == 0 && !result.interrupted && !result.report.writeFailed
                   && !result.soundFailed
               ? RunStop::Finished
               : RunStop::Failed;
}

RunFacts factsOfRun(const RunResult &result)
{
    RunFacts facts;
    facts.stop = stopOf(result);
    if (facts.stop == RunStop::StoppedByUser)
        facts.status = result.interruptedByUser ? CtrlC : 0;
    else if (facts.stop == RunStop::StoppedFromOutside)
        facts.status = result.stopSignal;
    else if (facts.stop == RunStop::Killed && result.endedByFront && result.stopSignal != 0)
        facts.status = result.stopSignal;
    else
        facts.status = result.status;
    facts.problem = result.problem;
    if (result.soundFailed)
        facts.soundProblem = result.soundProblem;
    facts.diskFull = result.report.diskFull;
    facts.writeFailed = result.report.writeFailed;
    facts.endedByFront =
        facts.stop == RunStop::Killed && result.endedByFront && result.stopSignal != 0;
    return facts;
}

RunState stateOf(const RunFacts &facts, const Ending &ending)
{
    if (facts.stop == RunStop::StoppedByUser)
        return RunState::Stopped;
    return facts.stop == RunStop::Finished && ending.exitStatus == 0 ? RunState::Done
                                                                     : RunState::Failed;
}
