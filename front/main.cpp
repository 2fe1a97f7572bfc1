// The encoder front: the program starts "ffmpeg" from its own folder with
// options in the classic dialect it was written for. This small program sits
// there under that name, translates the options, and hands the work to the
// FFmpeg installed on the system.
//
// A conversion never writes into an output.avi that is there: FFmpeg writes
// a fresh file beside it, which replaces output.avi only when the run ended
// well, or was stopped by the user (Ctrl+C, q) after the user's yes.
//
// Exit status: FFmpeg's own; 128 + the signal that ended FFmpeg or stopped
// the front (130 for Ctrl+C); 1 when the front refused the conversion; 127
// when no FFmpeg was found; 126 when the front finds it was started by itself.

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "avi/AviColourTags.h"
#include "avi/AviDuration.h"
#include "options/ClassicOptions.h"
#include "system/CommandText.h"
#include "console/ConsoleHeader.h"
#include "console/ConsoleTerminal.h"
#include "console/ConsoleView.h"
#include "encoder/EncoderProcess.h"
#include "encoder/EncoderReport.h"
#include "files/FolderLock.h"
#include "files/OutputFile.h"
#include "options/PictureRate.h"
#include "encoder/RealEncoder.h"
#include "run/RunEnding.h"
#include "source/SourceProbe.h"
#include "system/SystemStrings.h"
#include "VisibleText.h"

namespace {

// Set for the real FFmpeg and anything it starts: if the front ever finds
// itself started with it, a copy of the front was taken for FFmpeg.
constexpr const char *RunningMarker = "VEXOR_FRONT_RUNNING";

// libxvid gives the better picture at the program's bit rates (see
// bench/codec-ssim); FFmpeg's own mpeg4 encoder is there in every build.
constexpr const char *PreferredXvidEncoder = "libxvid";
constexpr const char *FallbackXvidEncoder = "mpeg4";

// The console of the conversion under way, once FFmpeg has been started.
ConsoleView *g_view = nullptr;

// The front's own lines go to stderr, beside FFmpeg's: stdout may be FFmpeg's
// output itself ("-").
void say(const std::string &line)
{
    if (g_view)
        g_view->endLastLine();
    writeToConsole(line + "\n");
}

// The front's last line, after the window's title has been set to how the
// run ended.
void sayLast(const std::string &line, RunState state)
{
    if (g_view)
        g_view->conclude(state);
    say(line);
}

// A name in full, as the header shows it.
std::string fullName(const std::string &name)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::u8path(name), error);
    return error ? name : full.lexically_normal().u8string();
}

// The source's name in full when it is a file; a device or a stream's
// address as it was given.
std::string sourceName(const std::string &name)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(name), error) ? fullName(name) : name;
}

std::string shownCommand(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
#ifdef _WIN32
    return windowsCommandLine(all);
#else
    return readableCommand(all);
#endif
}

bool encoderWorks(const std::string &program, const std::string &encoder)
{
    return runsQuietly(program, {"-hide_banner", "-loglevel", "quiet", "-nostdin", "-f", "lavfi",
                                 "-i", "color=s=64x64:d=0.1", "-vcodec", encoder, "-f", "null", "-"});
}

// What FFmpeg is told: the partial in place of the output, and -y, as the
// front has asked already and the partial, made by the front, is there:
// FFmpeg would otherwise ask about it, or refuse it under -n. Handed an open
// file (/proc/self/fd/N), FFmpeg cannot tell the format from its name, so it
// is told that too; a Windows partial keeps the output's ending.
std::vector<std::string> forFfmpeg(const std::vector<std::string> &arguments, const OutputFile &output)
{
    std::vector<std::string> run = arguments;
    if (output.partialPath().empty() || run.empty() || run.back() != output.path())
        return run;
    run = withoutOption(withoutOption(run, "-n"), "-y");
    run.insert(run.begin(), "-y");
    run.back() = output.partialPath();
#ifndef _WIN32
    if (outputFormatOf(arguments).empty())
        run.insert(run.end() - 1, {"-f", formatForName(output.path())});
#endif
    return run;
}

RunResult runShown(const std::string &program, const std::vector<std::string> &arguments,
                   const OutputFile &output, const FolderLock &lock, ConsoleView &view)
{
    // The user sees the command as the program gave it.
    say("Running: " + visibleText(shownCommand(program, arguments)));
    view.runStarting();
    g_view = &view;
    const RunResult result = runInConsole(program, forFfmpeg(arguments, output), output, lock.descriptor(), view);
    view.runEnded(result.succeeded() && !result.interrupted && !result.report.stoppedByKey);
    return result;
}

bool hasAviEnding(const std::string &path)
{
    return formatForName(path) == "avi";
}

// The question FFmpeg would ask, asked before anything is written. Nobody
// at the console, or no answer, means no.
bool userAgreesToReplace(const std::string &path)
{
    if (!consoleCanAnswer())
        return false;
    writeToConsole("File '" + visibleText(path) + "' already exists. Overwrite? [y/N] ");
    std::string answer;
    return readAnswer(answer) && (answer[0] == 'y' || answer[0] == 'Y');
}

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
    if ((result.report.stoppedByKey && result.status == 0) || (result.interruptedByUser && result.report.closedOnSignal))
        return RunStop::StoppedByUser;
    if (result.stopSignal != 0)
        return RunStop::StoppedFromOutside;
    // A stop from outside that FFmpeg took for a clean end (Windows) is no
    // finished conversion.
    return result.status == 0 && !result.interrupted ? RunStop::Finished : RunStop::Failed;
}

// The facts of a run that ended before FFmpeg started.
RunFacts factsBeforeRun(RunStop stop, const OutputFile &output)
{
    // The terminal shows a Ctrl+C as "^C" where the cursor is.
    if (stop == RunStop::StoppedBeforeStart && consoleCanAnswer())
        say("");
    RunFacts facts;
    facts.stop = stop;
    facts.status = stopSignalReceived();
    facts.output = visibleText(output.path());
    facts.existedBefore = output.existedBefore();
    return facts;
}

int say(const Ending &ending, RunState state = RunState::Failed)
{
    sayLast(ending.line, state);
    return ending.exitStatus;
}

// What the window's title says of how the run ended.
RunState stateOf(const RunFacts &facts, const Ending &ending)
{
    if (facts.stop == RunStop::StoppedByUser)
        return RunState::Stopped;
    return facts.stop == RunStop::Finished && ending.exitStatus == 0 ? RunState::Done : RunState::Failed;
}

// The colours the front's filters made, said in the stream. A stream that
// cannot say them at its own size is left exactly as FFmpeg wrote it.
void tagColours(const OutputFile &output, const std::optional<ColourTags> &tags)
{
    if (tags && !output.partialPath().empty())
        tagAviColours(output.partialPath(), *tags);
}

int finish(const RunResult &result, const OutputFile &output, const std::optional<SourceFacts> &source,
           const std::optional<ColourTags> &colourTags)
{
    RunFacts facts = factsBeforeRun(stopOf(result), output);
    if (facts.stop == RunStop::StoppedByUser)
        facts.status = result.interruptedByUser ? SIGINT : 0;
    else if (facts.stop == RunStop::StoppedFromOutside)
        facts.status = result.stopSignal;
    else
        facts.status = result.status;
    facts.problem = result.problem;
    facts.diskFull = result.report.diskFull;
    if (!output.partialPath().empty()) {
        facts.writtenBytes = output.partialSize();
        facts.partialWritten = output.partialWasOpened();
        facts.writtenSeconds = aviDurationSeconds(output.partialPath());
    }
    facts.aviEnding = hasAviEnding(output.path());
    if (source)
        facts.sourceSeconds = source->durationSeconds;

    Placement placement;
    if (keepsWhatWasWritten(facts)) {
        tagColours(output, colourTags);
        placement = output.commit();
    } else {
        output.removePartial();
    }
    const Ending ending = endingOf(facts, placement);
    return say(ending, stateOf(facts, ending));
}

void showHeader(const std::vector<std::string> &arguments, const std::optional<SourceFacts> &source,
                const OutputFile &output, const std::vector<std::string> &command)
{
    for (const std::string &line :
         consoleHeader(sourceName(firstInputOf(arguments)), source, fullName(output.path()), command))
        say(line);
}

// Why a conversion must not start, in a line for the user; empty if it may.
std::string refusal(const std::vector<std::string> &arguments, const OutputFile &output)
{
    for (const std::string &input : inputFilesOf(arguments)) {
        if (input.empty())
            return "No video was chosen: press Open Video, pick the video to convert, then press "
                   "Convert Video again.";
        if (output.isSameFileAs(input))
            return "The video to convert is " + visibleText(output.path()) + " itself (" + visibleText(input)
                + " is another name for it): converting it would write over it while it is being "
                  "read. Nothing was written. Copy or rename it first, and convert the copy.";
    }
    if (output.isNotAFile())
        return visibleText(output.path()) + " is not a file a video can replace (a folder, or a link to nothing)."
            + " It was there before this run and is left in place.";
#ifndef _WIN32
    if (formatForName(output.path()).empty() && outputFormatOf(arguments).empty())
        return "Not converted: the format of " + visibleText(output.path())
            + " cannot be told from its name; give it with -f.";
#endif
    return {};
}

// What the translation fits the picture and sound to: the source's facts,
// with its fields looked at when its stream does not say, for a conversion.
std::optional<SourceFacts> factsToConvert(std::optional<SourceFacts> source, const std::string &encoderPath,
                                          const std::vector<std::string> &arguments)
{
    if (source && !outputFileOf(arguments).empty())
        lookAtFieldsIfUnsaid(encoderPath, firstInputOf(arguments), *source);
    return source;
}

int convert(int argc, char **argv)
{
    const std::vector<std::string> arguments = programArguments(argc, argv);
#ifdef SIGPIPE
    // A console that went away must not end the front before it has
    // cleaned up; FFmpeg gets the default back.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    catchStopSignals();

    if (environmentVariable(RunningMarker)) {
        say("The encoder front was started in place of FFmpeg by itself: " + std::string(RealEncoderVariable)
            + " or PATH leads to a copy of the front, not to FFmpeg. Stopping here.");
        return 126;
    }

    const RealEncoderSearch search = findRealEncoder(frontExecutablePath(argc > 0 ? argv[0] : nullptr));
    if (!search.found()) {
        say(search.problem);
        return 127;
    }
    setEnvironmentVariable(RunningMarker, "1");
    const std::optional<SourceFacts> source = probeSource(probeBeside(search.path), firstInputOf(arguments));

    TranslationSettings settings;
    settings.xvidEncoder = PreferredXvidEncoder;
    settings.canAskBeforeOverwrite = consoleCanAnswer();
    settings.source = factsToConvert(source, search.path, arguments);
    const TranslatedCommand command = translateClassicCommand(arguments, settings);

    const std::string outputPath = outputFileOf(command.arguments);
    if (!outputPath.empty()) {
        for (const std::string &input : inputFilesOf(arguments)) {
            if (input.empty()) {
                say(refusal(arguments, OutputFile(outputPath)));
                return 1;
            }
        }
    }
    // A linked output.avi is replaced in its target's folder, so that is the
    // folder to lock.
    const std::string lockedFor = OutputFile::targetOf(outputPath);
    const FolderLock folderLock(lockedFor, [] {
        say("Another conversion into this folder is running, or waiting for an answer in its console window; "
            "waiting for it to finish...");
    });
    // Looked at once the folder is ours: an earlier conversion may have
    // just written it.
    OutputFile output(outputPath);
    if (folderLock.stopped())
        return say(endingOf(factsBeforeRun(RunStop::StoppedBeforeStart, output), {}));
    if (!folderLock.problem().empty())
        say("The folder of " + visibleText(lockedFor) + " cannot be locked (" + folderLock.problem()
            + "): another conversion into it at the same time would not wait for this one.");
    if (!outputPath.empty()) {
        if (const std::string reason = refusal(arguments, output); !reason.empty()) {
            say(reason);
            return 1;
        }
        if (output.target() != lockedFor) {
            say("Not converted: " + visibleText(outputPath) + " changed while this conversion waited for its folder."
                + " Nothing was written.");
            return 1;
        }
        showHeader(arguments, source, output, command.arguments);
        if (output.existedBefore()
            && (hasOption(arguments, "-n") || (!hasOption(arguments, "-y") && !userAgreesToReplace(output.path())))) {
            if (stopSignalReceived() != 0)
                return say(endingOf(factsBeforeRun(RunStop::StoppedBeforeStart, output), {}));
            say("Not converted: " + visibleText(output.path()) + " was there before this run and is left in place.");
            return 1;
        }
        if (const std::string problem = output.createPartial(); !problem.empty()) {
            RunFacts facts = factsBeforeRun(RunStop::NotStarted, output);
            say("Failed: no new file can be made beside " + visibleText(output.target()) + ": " + problem + "."
                + (output.existedBefore() ? " " + facts.output + " was there before this run and is left in place."
                                          : std::string()));
            return 1;
        }
    }
    if (stopSignalReceived() != 0)
        return say(endingOf(factsBeforeRun(RunStop::StoppedBeforeStart, output), {}));

    // The fallback's command asks for the same picture rate.
    ConsoleView view(!outputPath.empty(), source ? source->durationSeconds : std::nullopt,
                     consoleCanAnswer(), pictureRateOf(command.arguments));
    RunResult result = runShown(search.path, command.arguments, output, folderLock, view);

    // Checking for the encoder up front would cost a second FFmpeg start on
    // every conversion; after a failure it costs nothing that matters. The
    // second run writes into the same partial, from its start.
    TranslationSettings fallback = settings;
    fallback.xvidEncoder = FallbackXvidEncoder;
    if (!result.succeeded() && !result.interrupted && command.xvidRequested
        && !encoderWorks(search.path, settings.xvidEncoder)
        && encoderWorks(search.path, fallback.xvidEncoder)) {
        say("This FFmpeg has no working " + settings.xvidEncoder + " encoder; running again with "
            + fallback.xvidEncoder + ".");
        result = runShown(search.path, translateClassicOptions(arguments, fallback), output, folderLock, view);
    }

    const int status = finish(result, output, source, command.colourTags);
    g_view = nullptr;
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const bool ownConsole = consoleIsOwn();
    const int status = convert(argc, argv);
    if (ownConsole)
        holdConsole();
    return status;
}
