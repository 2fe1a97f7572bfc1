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

#include "AviDuration.h"
#include "ClassicOptions.h"
#include "CommandText.h"
#include "ConsoleHeader.h"
#include "ConsoleTerminal.h"
#include "ConsoleView.h"
#include "EncoderProcess.h"
#include "EncoderReport.h"
#include "FolderLock.h"
#include "OutputFile.h"
#include "RealEncoder.h"
#include "SourceProbe.h"
#include "SystemStrings.h"

namespace {

// Set for the real FFmpeg and anything it starts: if the front ever finds
// itself started with it, a copy of the front was taken for FFmpeg.
constexpr const char *RunningMarker = "VEXOR_FRONT_RUNNING";

// libxvid gives the better picture at the program's bit rates (see
// bench/codec-ssim); FFmpeg's own mpeg4 encoder is there in every build.
constexpr const char *PreferredXvidEncoder = "libxvid";
constexpr const char *FallbackXvidEncoder = "mpeg4";

// The front's own lines go to stderr, beside FFmpeg's: stdout may be FFmpeg's
// output itself ("-").
// The console of the conversion under way, once FFmpeg has been started.
ConsoleView *g_view = nullptr;

void say(const std::string &line)
{
    if (g_view)
        g_view->endLastLine();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}


// The front's last line, after the window's title has been set to how the
// run ended.
void sayLast(const std::string &line, RunState state)
{
    if (g_view)
        g_view->conclude(state);
    say(line);
}

std::string firstInputOf(const std::vector<std::string> &arguments)
{
    const std::vector<std::string> inputs = inputFilesOf(arguments);
    return inputs.empty() ? std::string() : inputs.front();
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

RunResult runShown(const std::string &program, const std::vector<std::string> &arguments,
                   const OutputFile &output, const FolderLock &lock, ConsoleView &view)
{
    // FFmpeg is shown the partial in place of the output; the user sees the
    // command as the program gave it.
    std::vector<std::string> run = arguments;
    if (!output.path().empty() && !run.empty() && run.back() == output.path())
        run.back() = output.partialPath();
    say("Running: " + shownCommand(program, arguments));
    view.runStarting();
    g_view = &view;
    const RunResult result = runInConsole(program, run, output, lock.descriptor(), view);
    view.runEnded(result.succeeded() && !result.interrupted && !result.report.stoppedByKey);
    return result;
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f s", seconds);
    return text;
}

bool hasAviEnding(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string ending = path.substr(path.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ending == ".avi";
}

// The question FFmpeg would ask, asked before anything is written. Nobody
// at the console, or no answer, means no.
bool userAgreesToReplace(const std::string &path)
{
    if (!consoleCanAnswer())
        return false;
    std::fprintf(stderr, "File '%s' already exists. Overwrite? [y/N] ", path.c_str());
    std::fflush(stderr);
    char answer[256];
    if (!std::fgets(answer, sizeof(answer), stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// What became of the file the user had, for the end of a failed run's line.
std::string keptText(const OutputFile &output, bool hadPartial)
{
    if (output.existedBefore())
        return " " + output.path() + " was there before this run and is left in place.";
    if (hadPartial)
        return " The unfinished " + output.path() + " was removed.";
    return {};
}

// A stop the user asked for, after which FFmpeg closed its file properly:
// what was converted so far is kept.
bool stoppedByUser(const RunResult &result)
{
    if (result.ending != RunResult::Exited)
        return false;
    if (result.report.stoppedByKey && result.status == 0)
        return true;
    return result.interruptedByUser && result.report.closedOnSignal;
}

int finishStopped(const RunResult &result, const OutputFile &output)
{
    const int exitStatus = result.interruptedByUser ? 128 + SIGINT : result.status;
    const auto seconds = aviDurationSeconds(output.partialPath());
    if (seconds && *seconds > 0) {
        const std::string problem = output.commit();
        if (problem.empty()) {
            sayLast("Stopped after " + secondsText(*seconds) + "; " + output.path()
                    + " holds the part converted so far.", RunState::Stopped);
            return exitStatus;
        }
        output.removePartial();
        sayLast("Stopped after " + secondsText(*seconds) + ", but the part converted could not be put in place as "
                    + output.path() + ": " + problem + "." + keptText(output, false), RunState::Failed);
        return exitStatus;
    }
    const bool hadPartial = output.removePartial();
    sayLast("Stopped before anything was converted." + keptText(output, hadPartial), RunState::Stopped);
    return exitStatus;
}

int finishWritten(const RunResult &result, const OutputFile &output)
{
    if (!output.partialExists()) {
        sayLast("Failed: FFmpeg finished, but " + output.path() + " is not there." + keptText(output, false),
                RunState::Failed);
        return 1;
    }
    const std::string problem = output.commit();
    if (!problem.empty()) {
        output.removePartial();
        sayLast("Failed: the new video could not be put in place as " + output.path() + ": " + problem + "."
                    + keptText(output, false), RunState::Failed);
        return 1;
    }

    std::string line = "Written " + output.path();
    if (const auto bytes = output.size())
        line += ": " + std::to_string(*bytes) + " bytes";
    const auto duration = aviDurationSeconds(output.path());
    const auto source = result.report.sourceSeconds;
    if (duration) {
        line += ", " + secondsText(*duration);
        // A frame or two of difference is the frame rate's doing.
        if (source && *source - *duration > std::max(0.5, *source * 0.05))
            line += ", but the source is " + secondsText(*source)
                + " long: the source is damaged or cut short, and only part of it was converted";
    } else if (hasAviEnding(output.path())) {
        line += ", but it holds no video: the source has no picture, only sound";
    }
    sayLast(line + ".", RunState::Done);
    return 0;
}

int finish(const RunResult &result, const OutputFile &output)
{
    if (output.path().empty()) {
        if (result.succeeded()) {
            sayLast("Done: FFmpeg finished without errors.", RunState::Done);
            return 0;
        }
    } else if (stoppedByUser(result)) {
        return finishStopped(result, output);
    } else if (result.succeeded() && !result.interrupted) {
        return finishWritten(result, output);
    }

    std::string line;
    int exitStatus = 1;
    switch (result.ending) {
    case RunResult::Exited:
        if (result.stopSignal != 0) {
            line = "Failed: the conversion was stopped by signal " + std::to_string(result.stopSignal)
                + " before it was finished.";
            exitStatus = 128 + result.stopSignal;
        } else {
            line = "Failed: FFmpeg exited with status " + std::to_string(result.status) + ".";
            exitStatus = result.status;
        }
        break;
    case RunResult::Killed:
        line = "Failed: FFmpeg was ended by signal " + std::to_string(result.status) + ".";
        exitStatus = 128 + result.status;
        break;
    case RunResult::NotStarted:
        line = "Failed: FFmpeg could not be started: " + result.problem;
        break;
    }
    if (result.report.diskFull)
        line += " The disk is full.";
    const bool hadPartial = output.removePartial();
    sayLast(line + keptText(output, hadPartial), RunState::Failed);
    return exitStatus;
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
            return "The video to convert is " + output.path() + " itself (" + input
                + " is another name for it): converting it would write over it while it is being "
                  "read. Nothing was written. Copy or rename it first, and convert the copy.";
    }
    if (output.isNotAFile())
        return output.path() + " is not a file a video can replace (a folder, or a link to nothing)."
            + " It was there before this run and is left in place.";
    return {};
}

int convert(int argc, char **argv)
{
    const std::vector<std::string> arguments = programArguments(argc, argv);
#ifdef SIGPIPE
    // A console that went away must not end the front before it has
    // cleaned up; FFmpeg gets the default back.
    std::signal(SIGPIPE, SIG_IGN);
#endif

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
    const FolderLock folderLock(outputPath, [] {
        say("Another conversion is writing into this folder; waiting for it to finish...");
    });
    // Looked at once the folder is ours: an earlier conversion may have
    // just written it.
    const OutputFile output(outputPath);
    if (!outputPath.empty()) {
        output.removeStalePartials();
        if (const std::string reason = refusal(arguments, output); !reason.empty()) {
            say(reason);
            return 1;
        }
        showHeader(arguments, source, output, command.arguments);
        if (output.existedBefore()
            && (hasFlag(arguments, "-n") || (!hasFlag(arguments, "-y") && !userAgreesToReplace(output.path())))) {
            say("Not converted: " + output.path() + " was there before this run and is left in place.");
            return 1;
        }
    }

    ConsoleView view(!outputPath.empty(), source ? source->durationSeconds : std::nullopt, consoleCanAnswer());
    RunResult result = runShown(search.path, command.arguments, output, folderLock, view);

    // Checking for the encoder up front would cost a second FFmpeg start on
    // every conversion; after a failure it costs nothing that matters.
    TranslationSettings fallback = settings;
    fallback.xvidEncoder = FallbackXvidEncoder;
    if (!result.succeeded() && !result.interrupted && command.xvidRequested
        && !encoderWorks(search.path, settings.xvidEncoder)
        && encoderWorks(search.path, fallback.xvidEncoder)) {
        output.removePartial();
        say("This FFmpeg has no working " + settings.xvidEncoder + " encoder; running again with "
            + fallback.xvidEncoder + ".");
        result = runShown(search.path, translateClassicOptions(arguments, fallback), output, folderLock, view);
    }

    const int status = finish(result, output);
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
