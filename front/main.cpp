// The encoder front: the program starts "ffmpeg" from its own folder with
// options in the classic dialect it was written for. This small program sits
// there under that name, translates the options, and hands the work to the
// FFmpeg installed on the system.
//
// Exit status: FFmpeg's own; 128 + the signal that ended FFmpeg; 127 when no
// FFmpeg was found; 126 when the front finds it was started by itself.

#include <cstdio>
#include <string>
#include <vector>

#include "AviDuration.h"
#include "ClassicOptions.h"
#include "CommandText.h"
#include "EncoderProcess.h"
#include "FolderLock.h"
#include "OutputFile.h"
#include "RealEncoder.h"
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
void say(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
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
                   const OutputFile &output)
{
    say("Running: " + shownCommand(program, arguments));
    return runInConsole(program, arguments, output);
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f s", seconds);
    return text;
}

int finish(const RunResult &result, const OutputFile &output)
{
    if (result.succeeded()) {
        if (output.path().empty()) {
            say("Done: FFmpeg finished without errors.");
        } else if (const auto bytes = output.size()) {
            std::string line = "Written " + output.path() + ": " + std::to_string(*bytes) + " bytes";
            if (const auto duration = aviDurationSeconds(output.path()))
                line += ", " + secondsText(*duration);
            say(line + ".");
        } else {
            say("Failed: FFmpeg finished, but " + output.path() + " is not there.");
            return 1;
        }
        return 0;
    }

    std::string line;
    int exitStatus = 1;
    switch (result.ending) {
    case RunResult::Exited:
        line = "Failed: FFmpeg exited with status " + std::to_string(result.status) + ".";
        exitStatus = result.status;
        break;
    case RunResult::Killed:
        line = "Failed: FFmpeg was ended by signal " + std::to_string(result.status) + ".";
        exitStatus = 128 + result.status;
        break;
    case RunResult::NotStarted:
        line = "Failed: FFmpeg could not be started: " + result.problem;
        break;
    }
    if (output.removeIfCreatedHere())
        line += " The unfinished " + output.path() + " was removed.";
    else if (output.existedBefore())
        line += " " + output.path() + " was there before this run and is left in place.";
    say(line);
    return exitStatus;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments = programArguments(argc, argv);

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

    TranslationSettings settings;
    settings.xvidEncoder = PreferredXvidEncoder;
    settings.canAskBeforeOverwrite = consoleCanAnswer();
    std::vector<std::string> translated = translateClassicOptions(arguments, settings);

    const std::string outputPath = outputFileOf(translated);
    const FolderLock folderLock(outputPath, [] {
        say("Another conversion is writing into this folder; waiting for it to finish...");
    });
    // Noted before FFmpeg starts, so that only a file of this run's own is
    // ever removed.
    const OutputFile output(outputPath);

    RunResult result = runShown(search.path, translated, output);

    // Checking for the encoder up front would cost a second FFmpeg start on
    // every conversion; after a failure it costs nothing that matters.
    // The two translations differ only where the command asks for xvid.
    TranslationSettings fallback = settings;
    fallback.xvidEncoder = FallbackXvidEncoder;
    const bool xvidRequested = translateClassicOptions(arguments, fallback) != translated;
    if (!result.succeeded() && !result.interrupted && xvidRequested
        && !encoderWorks(search.path, settings.xvidEncoder)
        && encoderWorks(search.path, fallback.xvidEncoder)) {
        output.removeIfCreatedHere();
        say("This FFmpeg has no working " + settings.xvidEncoder + " encoder; running again with "
            + fallback.xvidEncoder + ".");
        translated = translateClassicOptions(arguments, fallback);
        result = runShown(search.path, translated, output);
    }

    return finish(result, output);
}
