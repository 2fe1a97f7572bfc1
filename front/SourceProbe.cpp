/*
 * Gives the path of the ffprobe in the encoder's own folder, or an empty string when isProgramFile
 * turns it down.
 */
#include "SourceProbe.h"

#include <filesystem>

#include "ProgramFile.h"

namespace fs = std::filesystem;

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
