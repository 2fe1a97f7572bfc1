// SPDX-License-Identifier: GPL-3.0-or-later
// What starting the encoder came to, the Launcher that starts it, and
// Convert, run by Convert Video (Image4Click in Unit1), which checks the
// encoder's file (checkEncoder, in EncoderCheck_*.cpp) and hands the command
// to a Launcher.

#ifndef LAUNCHER_H
#define LAUNCHER_H

#include <string>
#include <vector>

#include "ConversionJob.h"
#include "EncoderCommand.h"

struct ConversionJob;

// One terminal the launcher tried that did not run the console, and why.
struct TerminalAttempt
{
    enum Outcome {
        CouldNotStart,        // the system refused to start it; said holds why
        Failed,               // it ended with exitStatus before the console started
        EndedWithoutConsole,  // it ended well, but the console never started
        NoConsoleInTime,      // still running, no console after the time allowed
    };

    std::string terminal;  // the path that was started
    Outcome outcome = Failed;
    int exitStatus = 0;  // for Failed: the exit status, or 128 + the signal
    std::string said;    // the first line it wrote to its standard error
};

struct LaunchResult
{
    enum Status {
        Started,
        EncoderReady,           // checked and fit to start; nothing started yet
        EncoderNotFound,        // nothing at the path, or a link to nothing
        EncoderNotAProgram,     // a folder or other non-file at the path
        EncoderNotExecutable,   // a file we may not run
        EncoderIsFfmpegItself,  // FFmpeg itself, refusing the classic options
        StartFailed,            // the system refused to start it
        NoTerminal,       // a desktop, but no terminal installed; detail names those looked for
        TerminalsFailed,  // terminals were found, none ran the console; see terminalsTried
    };

    Status status = Started;
    std::string encoderPath;
    std::string detail;  // the system's own reason, where it gave one
    std::vector<TerminalAttempt> terminalsTried;

    bool started() const { return status == Started; }
};

// Starts the encoder as a separate process with its console shown and
// returns at once; the encoder outlives the program.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual LaunchResult launch(const EncoderCommand &command) = 0;
};

// Looks at the encoder's file before anything is started, so the user can be
// told why nothing happened. EncoderReady when it is a program we may run.
LaunchResult checkEncoder(const std::string &path);

// Builds the command from the job and starts it with the launcher; a new
// encoder on every call. Changes nothing in the job.
LaunchResult Convert(const ConversionJob &job, Launcher &launcher);

#endif
