// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunEnding.h"

#include <algorithm>

#include "encoder/RunResult.h"
#include "run/AmountText.h"
#include "run/RateNote.h"

namespace {

constexpr int CtrlC = 2;  // SIGINT, the same number on every system

// A frame or two of difference is the frame rate's doing; more is video
// that FFmpeg said it converted and the file does not hold.
bool shortOf(double seconds, double expected)
{
    // The allowance is half a second up to 10 s of expected length and 5 % beyond: 4 s may lose
    // 0.5 s, 100 s may lose 5 s. A file longer than expected gives a negative difference and never
    // counts as short.
    return expected - seconds > std::max(0.5, expected * 0.05);
}

// The file's stated length falls short of what FFmpeg converted.
bool shortOfConverted(const RunFacts &facts)
{
    // When either length is unknown the file is not called short, so a missing fact alone does not
    // get the video refused.
    return facts.writtenSeconds && facts.convertedSeconds
           && shortOf(*facts.writtenSeconds, *facts.convertedSeconds);
}

std::string secondsText(const RunFacts &facts, double seconds)
{
    return facts.exact ? exactLengthText(seconds) : lengthText(seconds);
}

std::string bytesText(const RunFacts &facts, std::uintmax_t bytes)
{
    return facts.exact ? exactSizeText(bytes) : sizeText(bytes);
}

// What became of the file the user had, for the end of a line that keeps
// nothing new.
std::string keptText(const RunFacts &facts, const Placement &placement = {})
{
    if (facts.existedBefore)
        return " " + facts.output + " was there before this run and is left in place.";
    // After Lost the front removed nothing, so no removal is claimed. Callers that pass no
    // placement get NotTried, for which the removal is told.
    if (facts.partialWritten && placement.outcome != Placement::Lost)
        return " The unfinished " + facts.output + " was removed.";
    return {};
}

// Why the new video is not in place, when it could not be put there.
std::string notPlacedText(const RunFacts &facts, const Placement &placement)
{
    // Lost has its reason worded here, from where; Failed brings its own in problem. The result
    // starts without a subject, as endingOf and stoppedLine each put their own words before it.
    const std::string why =
        placement.outcome == Placement::Lost
            ? "the file FFmpeg wrote, " + placement.where
                  + ", was renamed or replaced during the conversion; what has that name now is left as it is"
            : placement.problem;
    return " could not be put in place as " + facts.output + ": " + why + "."
           + keptText(facts, placement);
}

bool notPlaced(const Placement &placement)
{
    return placement.outcome == Placement::Failed || placement.outcome == Placement::Lost;
}

// Why the new video is not where the command said, when it is not.
std::string placementNote(const Placement &placement, const std::string &output)
{
    switch (placement.outcome) {
    case Placement::KeptBeside:
        return " " + output + " appeared or changed during the conversion and is left as it is.";
    case Placement::NamesTaken:
        return " A name it needed beside " + output
               + " was taken by another file during the conversion; " + output
               + " is left as it is.";
    case Placement::Moved:
        return " The folder was renamed during the conversion.";
    default:
        return {};
    }
}

std::string writtenLine(const RunFacts &facts, const Placement &placement)
{
    // For a finished run endingOf answers Failed and Lost before calling this. Any other outcome
    // but Placed is named by where, which must then be filled.
    std::string line =
        "Written " + (placement.outcome == Placement::Placed ? facts.output : placement.where);
    if (facts.writtenBytes)
        line += ": " + bytesText(facts, *facts.writtenBytes);
    const auto &duration = facts.writtenSeconds;
    const auto &source = facts.sourceSeconds;
    if (duration) {
        line += ", " + secondsText(facts, *duration);
        // A file known to be short of what FFmpeg converted was already turned down by
        // keepsWhatWasWritten, so a gap here points at the source. With a 100 s source, a 60 s
        // video is 40 s short, over the 5 s allowed, and gets this sentence.
        if (source && shortOf(*duration, *source))
            line +=
                ", but the source is " + secondsText(facts, *source)
                + " long: the source is damaged or cut short, and only part of it was converted";
    } else if (facts.aviEnding) {
        // The source is blamed only when FFprobe saw it had no picture.
        line += facts.sourceHasVideo == false
                    ? ", but it holds no video: the source has no picture, only sound"
                    : ", but it holds no video";
    }
    // The full stop closes the facts before the notes; each note begins with its own space or is
    // empty. An unknown length reaches rateNote as empty and silences it.
    return line + "." + rateNote({facts.askedVideoKilobits, facts.videoBytes, duration})
           + placementNote(placement, facts.output);
}

std::string stoppedLine(const RunFacts &facts, const Placement &placement)
{
    const std::string after =
        "Stopped after " + secondsText(facts, facts.writtenSeconds.value_or(0));
    if (placement.outcome == Placement::Placed)
        return after + "; " + facts.output + " holds the part converted so far.";
    // This must come before the lines below, which promise that where holds the part: after Failed
    // the new video is gone, and after Lost that name may be someone else's file.
    if (notPlaced(placement))
        return after + ", but the part converted" + notPlacedText(facts, placement);
    // A stop after the yes: the user agreed to a conversion in place of
    // their file, not to a part of one.
    if (placement.outcome == Placement::KeptBeside && facts.existedBefore)
        return after + "; " + placement.where + " holds the part converted so far."
               + keptText(facts);
    return after + "; " + placement.where + " holds the part converted so far."
           + placementNote(placement, facts.output);
}

// A write that failed on a full disk, and what to do about it.
std::string diskFullLine(const RunFacts &facts)
{
    return "Failed: the disk is full, and the new video could not be written whole."
           + keptText(facts)
           + " Free some space on the disk, or choose a folder on another disk, and convert again.";
}

// FFmpeg ended with 0, but the new video is not what a finished one is.
std::string unfinishedLine(const RunFacts &facts)
{
    if (!facts.partialWritten)
        return "Failed: FFmpeg ended without writing the new video.";
    if (facts.writeFailed)
        return "Failed: FFmpeg could not finish writing the new video.";
    // With a file present and no write error, what made keepsWhatWasWritten refuse it is
    // partialWhole or a length short of FFmpeg's progress, hence the two causes named.
    return "Failed: FFmpeg ended, but the new video was not finished (its index or its length is missing).";
}

// The last line of a run that keeps nothing it wrote, by how it stopped, and
// its exit status; userStatus is what a stop by the user exits with.
Ending unkeptEnding(const RunFacts &facts, int userStatus)
{
    std::string line;
    int exitStatus = 1;
    switch (facts.stop) {
    case RunStop::Finished:
        line = unfinishedLine(facts);
        break;
    case RunStop::StoppedByUser:
        // The first wording needs a file that was begun but is not whole, met a write error or is
        // short. No file, or a whole one whose length is zero or unknown, counts as nothing
        // converted.
        line = facts.partialWritten
                       && (!facts.partialWhole || facts.writeFailed || shortOfConverted(facts))
                   ? "Stopped; FFmpeg did not finish its file, so nothing it wrote is kept."
                   : "Stopped before anything was converted.";
        exitStatus = userStatus;
        break;
    case RunStop::Failed:
        // The picture's FFmpeg fails too when the sound's never came; the
        // sound's own words say why.
        if (!facts.soundProblem.empty()) {
            line = "Failed: the sound could not be encoded: " + facts.soundProblem;
            // A status of 0 becomes 1, so a failed sound cannot end as success.
            exitStatus = facts.status != 0 ? facts.status : 1;
            break;
        }
        // stopOf calls a failed write Failed even when FFmpeg exited with 0. Naming status 0 would
        // read as success, so the unfinished wording is used and the exit status stays 1.
        if (facts.status == 0 && facts.writeFailed) {
            line = unfinishedLine(facts);
            break;
        }
        line = "Failed: FFmpeg exited with status " + std::to_string(facts.status) + ".";
        exitStatus = facts.status;
        break;
    case RunStop::Killed:
        line = facts.endedByFront
                   ? "Stopped, but FFmpeg did not finish within " + std::to_string(StopGraceSeconds)
                         + " seconds of the stop, so the front ended it; nothing it wrote is kept."
                   : "Failed: FFmpeg was ended by signal " + std::to_string(facts.status) + ".";
        // The shell's convention for an end by signal is 128 plus its number, so SIGTERM, 15,
        // gives 143.
        exitStatus = 128 + facts.status;
        break;
    case RunStop::StoppedFromOutside:
        line = "Failed: the conversion was stopped by signal " + std::to_string(facts.status)
               + " before it was finished.";
        exitStatus = 128 + facts.status;
        break;
    case RunStop::StoppedBeforeStart:
        line = "Not converted: stopped by signal " + std::to_string(facts.status)
               + " before the conversion began.";
        exitStatus = 128 + facts.status;
        break;
    case RunStop::NotStarted:
        line = "Failed: FFmpeg could not be started: " + facts.problem;
        break;
    }
    return {line, exitStatus};
}

}  // namespace

// Whoever places the video and endingOf must get the same answer from this, so the facts may not
// change in between; otherwise the last line would tell of another outcome than the one that
// happened.
bool keepsWhatWasWritten(const RunFacts &facts)
{
    // Only a whole file takes any name, however FFmpeg ended.
    if (facts.output.empty() || !facts.partialWritten || !facts.partialWhole || facts.writeFailed
        || shortOfConverted(facts))
        return false;
    if (facts.stop == RunStop::Finished)
        return true;
    // A user's stop needs a stated length above zero, while a finished run is kept even when its
    // length is unknown. The other kinds of stop keep nothing.
    return facts.stop == RunStop::StoppedByUser && facts.writtenSeconds
           && *facts.writtenSeconds > 0;
}

Ending endingOf(const RunFacts &facts, const Placement &placement)
{
    // factsOfRun gives 2 for Ctrl+C and 0 for a stop by key: the first exits with 130, the second
    // with 0.
    const int userStatus = facts.status == CtrlC ? 128 + CtrlC : 0;
    if (keepsWhatWasWritten(facts)) {
        const bool finished = facts.stop == RunStop::Finished;
        // A stopped run whose part could not be placed goes on to stoppedLine, which words that
        // itself and keeps userStatus.
        if (notPlaced(placement) && finished)
            return {"Failed: the new video" + notPlacedText(facts, placement), 1};
        return {finished ? writtenLine(facts, placement) : stoppedLine(facts, placement),
                finished ? 0 : userStatus};
    }

    const bool stoppedOnPurpose = facts.stop == RunStop::StoppedByUser
                                  || facts.stop == RunStop::StoppedFromOutside
                                  || facts.stop == RunStop::StoppedBeforeStart;
    // The disk-full line replaces the general one, also when FFmpeg was killed or exited with 0.
    // Stops on purpose keep their own line and get a short sentence further down. The status is
    // passed on for Failed alone, since for Killed it is a signal number.
    if (facts.diskFull && !facts.output.empty() && !stoppedOnPurpose)
        return {diskFullLine(facts),
                facts.stop == RunStop::Failed && facts.status != 0 ? facts.status : 1};

    // A run without an output file has nothing to keep, so this must come before unkeptEnding,
    // which would report the missing file as a failure.
    if (facts.stop == RunStop::Finished && facts.output.empty())
        return {"Done: FFmpeg finished without errors.", 0};
    Ending ending = unkeptEnding(facts, userStatus);
    if (facts.diskFull)
        ending.line += " The disk is full.";
    ending.line += keptText(facts);
    return ending;
}

Ending endingOf(const Refusal &refusal)
{
    const std::string &output = refusal.output;
    switch (refusal.reason) {
    case Refusal::StartedByItself:
        // 126 and 127 follow the shell: a command that was found but cannot be run, and one that
        // was not found.
        return {"The encoder front was started in place of FFmpeg by itself: " + refusal.other
                    + " or PATH leads to a copy of the front, not to FFmpeg. Stopping here.",
                126};
    case Refusal::NoEncoder:
        return {refusal.problem, 127};
    case Refusal::NoVideoChosen:
        return {"No video was chosen: press Open Video, pick the video to convert, then press "
                "Convert Video again.",
                1};
    case Refusal::NotAVideo:
        return {
            "Not converted: " + refusal.other
                + " is not a video: FFprobe finds no picture or sound in it. Nothing was written. "
                  "Choose a video file, then convert again.",
            1};
    case Refusal::OutputIsInput:
        return {"The video to convert is " + output + " itself (" + refusal.other
                    + " is another name for it): converting it would write over it while it is "
                      "being read. Nothing was written. Copy or rename it first, and convert the "
                      "copy.",
                1};
    case Refusal::NotAFile:
        return {output + " is not a file a video can replace ("
                    + (refusal.other.empty() ? std::string("a folder, or a link to nothing")
                                             : refusal.other)
                    + ")." + " It was there before this run and is left in place.",
                1};
    case Refusal::FormatUnknown:
        return {"Not converted: the format of " + output
                    + " cannot be told from its name; give it with -f.",
                1};
    case Refusal::ChangedWhileWaiting:
        return {"Not converted: " + output
                    + " changed while this conversion waited for its folder. Nothing was written.",
                1};
    case Refusal::LeftInPlace:
        return {"Not converted: " + output + " was there before this run and is left in place.", 1};
    case Refusal::UntrustedLink:
        return {"Not converted: " + refusal.other
                    + " is a link another user made in a folder everyone can write to; it is not "
                      "followed, as it may lead to a file of yours. Nothing was written.",
                1};
    // The one reason that leaves the switch; its ending is built below, where keptText can add to
    // it.
    case Refusal::NoPartial:
        break;
    }
    // These facts serve to reuse keptText. partialWritten stays false, so it can add the sentence
    // on the earlier file but not one on a removed file.
    RunFacts facts;
    facts.output = output;
    facts.existedBefore = refusal.existedBefore;
    return {"Failed: no new file can be made beside " + refusal.other + ": " + refusal.problem + "."
                + keptText(facts),
            1};
}
