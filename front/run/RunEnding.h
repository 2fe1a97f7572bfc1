// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RUNENDING_H
#define RUNENDING_H

#include <cstdint>
#include <optional>
#include <string>

// How a run of FFmpeg stopped, in one word.
enum class RunStop {
    Finished,            // FFmpeg exited with 0, and nobody stopped it
    StoppedByUser,       // Ctrl+C, q or SIGINT, after which FFmpeg closed its file properly
    Failed,              // FFmpeg exited with another status
    Killed,              // FFmpeg was ended by a signal
    StoppedFromOutside,  // the front was told to stop: a closed window, SIGTERM
    StoppedBeforeStart,  // the front was stopped at the question or while it waited for the folder
    NotStarted,          // FFmpeg could not be started
};

// What is known once FFmpeg is gone: how it ended, and what it wrote.
struct RunFacts
{
    RunStop stop = RunStop::NotStarted;
    // FFmpeg's exit status (Failed), the signal that ended FFmpeg (Killed) or
    // the front (StoppedFromOutside, StoppedBeforeStart, or a Ctrl+C).
    int status = 0;
    std::string problem;  // NotStarted: why
    // Failed: the sound's own FFmpeg failed (see SoundApart), how and with
    // what last words.
    std::string soundProblem;
    bool diskFull = false;
    // FFmpeg said it could not write or close the new video, whatever its
    // exit status.
    bool writeFailed = false;
    // Killed: FFmpeg did not finish in time after a stop, and the front
    // ended it; status is then the signal that stopped the front.
    bool endedByFront = false;

    // The output as the user named it, already made visible; empty when
    // FFmpeg writes no file (its standard output, or no conversion).
    std::string output;
    bool existedBefore = false;
    // What FFmpeg wrote, read from the file itself once FFmpeg was gone:
    // whether it wrote (or was writing) the front's new file at all,
    bool partialWritten = false;
    std::optional<double> writtenSeconds;  // the AVI header's length of the video
    // The video FFmpeg said it converted, from its progress: a file whose
    // header states much less was not finished.
    std::optional<double> convertedSeconds;
    std::optional<std::uintmax_t> writtenBytes;
    // whether it was finished: an AVI's sizes and index, written last, are
    // all there (always true for other formats, which are not looked at),
    bool partialWhole = true;
    bool aviEnding = false;
    // The source's length, from FFprobe's machine-readable answer, and
    // whether FFprobe found a picture in it; empty when it did not look.
    std::optional<double> sourceSeconds;
    // The video's rate the command asked for (kbit/s) and the bytes of the
    // video's own chunks, for the note on a rate that ended far above it.
    std::optional<double> askedVideoKilobits;
    std::optional<std::uintmax_t> videoBytes;
    std::optional<bool> sourceHasVideo;
    // The user asked for FFmpeg's full report: the last line gives bytes
    // and seconds exactly, not as people read them.
    bool exact = false;
};

// Whether what FFmpeg wrote is to be put in place of the output.
bool keepsWhatWasWritten(const RunFacts &facts);

// What became of the new video when it was to be kept.
struct Placement
{
    enum Outcome {
        NotTried,
        Placed,      // under the output's name
        KeptBeside,  // under `where`: something else took the output's name meanwhile
        NamesTaken,  // under `where`: a name the front took for the new video was taken
                     // by another file meanwhile, or every one it could take; the output
                     // is left as it is
        Moved,       // under `where`: the folder was renamed meanwhile
        Failed,      // `problem` says why; the new video is gone, the user's file untouched
        Lost,        // the new video, `where`, was renamed or replaced by someone else
                     // meanwhile: the front neither placed nor removed anything
    };
    Outcome outcome = NotTried;
    std::string where;  // already made visible
    std::string problem;
};

// The front's last line and its exit status.
struct Ending
{
    std::string line;
    int exitStatus = 1;
};
Ending endingOf(const RunFacts &facts, const Placement &placement);

// Why the front does not run FFmpeg at all, found before anything is written.
struct Refusal
{
    enum Reason {
        StartedByItself,      // a copy of the front was taken for FFmpeg: `other` names
                              // the variable that leads to it
        NoEncoder,            // no FFmpeg was found: `problem` says why, in full
        NoVideoChosen,        // an input is empty
        NotAVideo,            // FFprobe finds no picture or sound in `other`, the source
        OutputIsInput,        // `other`, an input, is another name of the output
        NotAFile,             // the output is a folder, or a link to nothing: `other` says what,
                              // when known
        FormatUnknown,        // neither the output's name nor -f tells the format
        ChangedWhileWaiting,  // the output led elsewhere once the folder was locked
        LeftInPlace,          // the output was there, and is not to be replaced
        NoPartial,            // no new file beside `other`, the target: `problem` says why
        UntrustedLink,        // `other`, the source or output, or a folder on the way to it,
                              // is a link another user planted in a shared folder
    };
    Reason reason = NoEncoder;
    std::string output;  // the output as the user named it, already made visible
    std::string other;
    std::string problem;
    bool existedBefore = false;
};
Ending endingOf(const Refusal &refusal);

#endif
