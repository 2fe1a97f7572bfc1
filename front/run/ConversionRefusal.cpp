// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ConversionRefusal.h"

#include "VisibleText.h"
#include "options/ClassicOptions.h"

bool choosesNoVideo(const std::vector<std::string> &arguments)
{
    for (const std::string &input : inputFilesOf(arguments)) {
        if (input.empty())
            return true;
    }
    return false;
}

std::optional<Refusal> refusalOf(const std::vector<std::string> &arguments,
                                 const OutputLook &output, bool partialNameTellsFormat)
{
    Refusal refusal;
    refusal.output = visibleText(output.path);
    // The first input that breaks a rule decides the reason, and both input rules come before
    // those on the output itself.
    for (const std::string &input : inputFilesOf(arguments)) {
        // Tested before the comparison, so isSameFileAs is not called with an empty name.
        if (input.empty()) {
            refusal.reason = Refusal::NoVideoChosen;
            return refusal;
        }
        // The function may be unset in an OutputLook, and calling an empty std::function throws.
        if (output.isSameFileAs && output.isSameFileAs(input)) {
            refusal.reason = Refusal::OutputIsInput;
            refusal.other = visibleText(input);
            return refusal;
        }
    }
    if (output.notAFile) {
        refusal.reason = Refusal::NotAFile;
        refusal.other = output.notAFileKind;
        return refusal;
    }
    // A partial that is an open file cannot tell FFmpeg the format by its
    // name, and FFmpeg is told the one the output's name tells; a Windows
    // partial keeps the output's ending, and FFmpeg reads it from there.
    if (!partialNameTellsFormat && formatForName(output.path).empty()
        && outputFormatOf(arguments).empty()) {
        // Without this refusal argumentsForFfmpeg would put an empty format name after -f.
        refusal.reason = Refusal::FormatUnknown;
        return refusal;
    }
    return std::nullopt;
}

std::string overwriteQuestion(const std::string &output, const std::string &target)
{
    // Stays empty when both names are equal, so the question then has no sentence about a link.
    const std::string leadsTo =
        target == output ? std::string()
                         : " It is a link to '" + target + "': that file would be replaced.";
    return "File '" + output + "' already exists." + leadsTo + " Overwrite? [y/N] ";
}

std::optional<Refusal> noVideoRefusalOf(const std::vector<std::string> &arguments, bool probed,
                                        const std::optional<SourceFacts> &facts)
{
    // A probed file without facts goes on to the refusal, as does one with neither picture nor
    // sound; sound alone is enough to pass.
    if (!probed || (facts && (facts->hasVideo || facts->hasAudio)))
        return std::nullopt;
    // Only an -f before the first -i describes the source: "-f rawvideo -i clip" is let through,
    // while in "-i clip -f avi out" the -f belongs to the output and the refusal stands.
    for (const std::string &argument : arguments) {
        if (argument == "-i")
            break;
        if (argument == "-f")
            return std::nullopt;
    }
    Refusal refusal;
    refusal.reason = Refusal::NotAVideo;
    refusal.other = visibleText(firstInputOf(arguments));
    return refusal;
}
