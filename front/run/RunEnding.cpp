#include "run/RunEnding.h"

#include <algorithm>

#include "run/AmountText.h"

namespace {

constexpr int CtrlC = 2;  // SIGINT, the same number on every system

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
    if (facts.partialWritten && placement.outcome != Placement::Lost)
        return " The unfinished " + facts.output + " was removed.";
    return {};
}

// Why the new video is not in place, when it could not be put there.
std::string notPlacedText(const RunFacts &facts, const Placement &placement)
{
    const std::string why = placement.outcome == Placement::Lost
        ? "the file FFmpeg wrote, " + placement.where
            + ", was renamed or replaced during the conversion; what has that name now is left as it is"
        : placement.problem;
    return " could not be put in place as " + facts.output + ": " + why + "." + keptText(facts, placement);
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
        return " A name it needed beside " + output + " was taken by another file during the conversion; "
            + output + " is left as it is.";
    case Placement::Moved:
        return " The folder was renamed during the conversion.";
    default:
        return {};
    }
}

std::string writtenLine(const RunFacts &facts, const Placement &placement)
{
    std::string line = "Written "
        + (placement.outcome == Placement::Placed ? facts.output : placement.where);
    if (facts.writtenBytes)
        line += ": " + bytesText(facts, *facts.writtenBytes);
    const auto &duration = facts.writtenSeconds;
    const auto &source = facts.sourceSeconds;
    if (duration) {
        line += ", " + secondsText(facts, *duration);
        // A frame or two of difference is the frame rate's doing.
        if (source && *source - *duration > std::max(0.5, *source * 0.05))
            line += ", but the source is " + secondsText(facts, *source)
                + " long: the source is damaged or cut short, and only part of it was converted";
    } else if (facts.aviEnding) {
        line += ", but it holds no video: the source has no picture, only sound";
    }
    return line + "." + placementNote(placement, facts.output);
}

std::string stoppedLine(const RunFacts &facts, const Placement &placement)
{
    const std::string after = "Stopped after " + secondsText(facts, facts.writtenSeconds.value_or(0));
    if (placement.outcome == Placement::Placed)
        return after + "; " + facts.output + " holds the part converted so far.";
    if (notPlaced(placement))
        return after + ", but the part converted" + notPlacedText(facts, placement);
    return after + "; " + placement.where + " holds the part converted so far." + placementNote(placement, facts.output);
}

} // namespace

bool keepsWhatWasWritten(const RunFacts &facts)
{
    if (facts.output.empty() || !facts.partialWritten)
        return false;
    if (facts.stop == RunStop::Finished)
        return true;
    return facts.stop == RunStop::StoppedByUser && facts.writtenSeconds && *facts.writtenSeconds > 0;
}

Ending endingOf(const RunFacts &facts, const Placement &placement)
{
    const int userStatus = facts.status == CtrlC ? 128 + CtrlC : 0;
    if (keepsWhatWasWritten(facts)) {
        const bool finished = facts.stop == RunStop::Finished;
        if (notPlaced(placement) && finished)
            return {"Failed: the new video" + notPlacedText(facts, placement), 1};
        return {finished ? writtenLine(facts, placement) : stoppedLine(facts, placement),
                finished ? 0 : userStatus};
    }

    std::string line;
    int exitStatus = 1;
    switch (facts.stop) {
    case RunStop::Finished:
        if (facts.output.empty())
            return {"Done: FFmpeg finished without errors.", 0};
        line = "Failed: FFmpeg finished, but " + facts.output + " is not there.";
        break;
    case RunStop::StoppedByUser:
        line = "Stopped before anything was converted.";
        exitStatus = userStatus;
        break;
    case RunStop::Failed:
        line = "Failed: FFmpeg exited with status " + std::to_string(facts.status) + ".";
        exitStatus = facts.status;
        break;
    case RunStop::Killed:
        line = "Failed: FFmpeg was ended by signal " + std::to_string(facts.status) + ".";
        exitStatus = 128 + facts.status;
        break;
    case RunStop::StoppedFromOutside:
        line = "Failed: the conversion was stopped by signal " + std::to_string(facts.status)
            + " before it was finished.";
        exitStatus = 128 + facts.status;
        break;
    case RunStop::StoppedBeforeStart:
        line = "Not converted: stopped by signal " + std::to_string(facts.status) + " before the conversion began.";
        exitStatus = 128 + facts.status;
        break;
    case RunStop::NotStarted:
        line = "Failed: FFmpeg could not be started: " + facts.problem;
        break;
    }
    if (facts.diskFull)
        line += " The disk is full.";
    return {line + keptText(facts), exitStatus};
}

Ending endingOf(const Refusal &refusal)
{
    const std::string &output = refusal.output;
    switch (refusal.reason) {
    case Refusal::StartedByItself:
        return {"The encoder front was started in place of FFmpeg by itself: " + refusal.other
                    + " or PATH leads to a copy of the front, not to FFmpeg. Stopping here.",
                126};
    case Refusal::NoEncoder:
        return {refusal.problem, 127};
    case Refusal::NoVideoChosen:
        return {"No video was chosen: press Open Video, pick the video to convert, then press "
                "Convert Video again.",
                1};
    case Refusal::OutputIsInput:
        return {"The video to convert is " + output + " itself (" + refusal.other
                    + " is another name for it): converting it would write over it while it is "
                      "being read. Nothing was written. Copy or rename it first, and convert the "
                      "copy.",
                1};
    case Refusal::NotAFile:
        return {output + " is not a file a video can replace ("
                    + (refusal.other.empty() ? std::string("a folder, or a link to nothing") : refusal.other) + ")."
                    + " It was there before this run and is left in place.",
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
    case Refusal::NoPartial:
        break;
    }
    RunFacts facts;
    facts.output = output;
    facts.existedBefore = refusal.existedBefore;
    return {"Failed: no new file can be made beside " + refusal.other + ": " + refusal.problem + "."
                + keptText(facts),
            1};
}
