// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EncoderCommand.h"

#include "options/ClassicOptions.h"
#include "system/CommandText.h"

std::vector<std::string> argumentsForFfmpeg(const std::vector<std::string> &arguments,
                                            const std::string &outputPath,
                                            const std::string &partialPath,
                                            bool partialNameTellsFormat)
{
    std::vector<std::string> run = arguments;
    // The last argument is overwritten below, so it has to be the output; anything else is
    // returned unchanged.
    if (partialPath.empty() || run.empty() || run.back() != outputPath)
        return run;
    // Both are taken out first, so that an -n cannot contradict the -y put in front.
    run = withoutOption(withoutOption(run, "-n"), "-y");
    run.insert(run.begin(), "-y");
    run.back() = partialPath;
    // FFmpeg applies an option to the file that follows it, so -f goes right before the partial:
    // "-i a.mp4 out.avi" becomes "-y -i a.mp4 -f avi" and then the partial.
    if (!partialNameTellsFormat && outputFormatOf(arguments).empty())
        run.insert(run.end() - 1, {"-f", formatForName(outputPath)});
    return run;
}

std::vector<std::string> withInputRead(const std::vector<std::string> &arguments,
                                       const std::string &input, const std::string &readPath)
{
    std::vector<std::string> run = arguments;
    // The bound keeps run[at + 1] valid when -i is the last argument, and skips an empty command.
    for (std::size_t at = 0; at + 1 < run.size(); ++at) {
        if (run[at] == "-i") {
            if (run[at + 1] == input)
                run[at + 1] = readPath;
            // Stops at the first -i whether or not its name matched, so later inputs keep theirs.
            break;
        }
    }
    return run;
}

std::string withSourceNamed(const std::string &line, const std::string &readPath,
                            const std::string &name)
{
    // An empty readPath would be found at every position of the line.
    if (readPath.empty() || readPath == name)
        return line;
    std::string named;
    std::string::size_type from = 0;
    for (std::string::size_type at = line.find(readPath); at != std::string::npos;
         at = line.find(readPath, at + 1)) {
        const std::string::size_type end = at + readPath.size();
        // A digit right after the match means a longer number; from stays where it is, so the
        // skipped text is copied with the next piece or the tail.
        if (end < line.size() && line[end] >= '0' && line[end] <= '9')
            continue;
        // Copies the text since the last replacement, then the name in place of the path.
        named.append(line, from, at - from).append(name);
        from = end;
    }
    // The rest after the last replacement, or the whole line when nothing matched.
    return named.append(line, from, std::string::npos);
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

std::vector<std::string> encoderCheckArguments(const std::string &encoder)
{
    // Encodes a tenth of a second of generated 64x64 picture into the null muxer, so it needs no
    // source and leaves no file; -nostdin keeps FFmpeg from reading the console's input.
    return {"-hide_banner",        "-loglevel", "quiet", "-nostdin", "-f",   "lavfi", "-i",
            "color=s=64x64:d=0.1", "-vcodec",   encoder, "-f",       "null", "-"};
}

bool fallbackMayHelp(const RunResult &result, bool xvidRequested)
{
    return !result.succeeded() && !result.interrupted && xvidRequested;
}

std::string fallbackLine(const std::string &preferred, const std::string &fallback)
{
    return "This FFmpeg has no working " + preferred + " encoder; running again with " + fallback
           + ".";
}
