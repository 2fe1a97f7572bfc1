// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/RealEncoder.h"

#include <filesystem>
#include <system_error>

#include "ProgramFile.h"
#include "system/SystemStrings.h"

namespace fs = std::filesystem;

namespace {

// Same device and file number, after following links: a link to the front,
// or the front reached through another folder name, is still the front.
bool isSameFile(const std::string &first, const std::string &second)
{
    // With an error code passed in, equivalent() reports failure without throwing; paths that
    // cannot be compared count as different files.
    std::error_code error;
    return fs::equivalent(fs::u8path(first), fs::u8path(second), error) && !error;
}

}  // namespace

// Fills either path or problem, never both, so found() can go by path alone.
RealEncoderSearch findRealEncoder(const std::string &frontPath)
{
    RealEncoderSearch search;

    const auto named = environmentVariable(RealEncoderVariable);
    // An empty variable counts as unset. One that names anything settles the search here, with a
    // path or a problem: PATH is not tried after a bad name.
    if (named && !named->empty()) {
        if (!isProgramFile(*named))
            search.problem = std::string(RealEncoderVariable) + " names " + *named
                             + ", which is not a program that can be run.";
        else if (isSameFile(*named, frontPath))
            search.problem = std::string(RealEncoderVariable) + " names this encoder front itself ("
                             + *named + "); it has to name the real FFmpeg.";
        else
            search.path = *named;
        return search;
    }

    search.path = findInSearchPath(
        EncoderFileName, environmentVariable("PATH").value_or(""),
        [&](const std::string &candidate) { return !isSameFile(candidate, frontPath); });
    if (!search.found())
        search.problem = notInstalledMessage();
    return search;
}

std::string notInstalledMessage()
{
    // The advice is followed by a line that begins with "or name the program", so its text has to
    // read on into that.
    return "FFmpeg is not installed: no ffmpeg program other than this encoder front was found on PATH.\n"
           + installAdvice() + "\nor name the program in the environment variable "
           + RealEncoderVariable + ".";
}
