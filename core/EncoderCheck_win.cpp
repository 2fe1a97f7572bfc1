// SPDX-License-Identifier: GPL-3.0-or-later
#include "Launcher.h"

#include <windows.h>

// The path is in the program's code page, as CreateProcessA takes it.
LaunchResult checkEncoder(const std::string &path)
{
    LaunchResult result;
    result.status = LaunchResult::EncoderReady;
    result.encoderPath = path;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        result.status = LaunchResult::EncoderNotFound;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        result.status = LaunchResult::EncoderNotAProgram;
    return result;
}
