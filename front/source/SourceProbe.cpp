// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SourceProbe.h"

#include <filesystem>

#include "source/FieldLook.h"
#include "ProgramFile.h"

namespace fs = std::filesystem;

// Looks for FFprobe in the encoder's own directory, runs it on the source and has its output
// parsed into facts. Where those leave the field order unsaid, a second run, of the encoder
// itself, fills it in. An empty path from the lookup makes the probe return nothing.
std::string probeBeside(const std::string &encoderPath)
{
#ifdef _WIN32
    const char *const name = "ffprobe.exe";
#else
    const char *const name = "ffprobe";
#endif
    const fs::path probe = fs::u8path(encoderPath).parent_path() / name;
    const std::string path = probe.u8string();
    return isProgramFile(path) ? path : std::string();
}

std::optional<SourceFacts> probeSource(const std::string &probePath, const std::string &input)
{
    // Only a file can be read twice: a pipe, a device or a stream read here
    // would be missing its start when FFmpeg reads it.
    if (probePath.empty() || !isRegularFile(input))
        return std::nullopt;
    std::vector<std::string> command{probePath};
    const std::vector<std::string> arguments = sourceProbeArguments(input);
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::optional<std::string> answer = programOutput(command);
    // Nothing is returned rather than default facts, which would claim a source without video or
    // sound.
    if (!answer)
        return std::nullopt;
    return readSourceFacts(*answer);
}

void lookAtFieldsIfUnsaid(const std::string &encoderPath, const std::string &input,
                          SourceFacts &facts)
{
    if (!needsFieldLook(facts))
        return;
    std::vector<std::string> command{encoderPath};
    const std::vector<std::string> arguments = fieldLookArguments(input);
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Without an answer the field order stays unsaid, and sourceFilters adds no deinterlacing; an
    // answer holding no counts gives "progressive".
    if (const std::optional<std::string> answer = programOutput(command))
        facts.fieldOrder = fieldOrderSeen(*answer);
}
