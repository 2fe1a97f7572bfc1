// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/RealEncoder.h"

#include <windows.h>

#include "system/SystemStrings.h"

const char *const EncoderFileName = "ffmpeg.exe";

std::string frontExecutablePath(const char *argv0)
{
    (void)argv0;
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    buffer.resize(length);
    return toUtf8(buffer);
}

// FFmpeg for Windows comes as an archive with a bin folder, to be put
// anywhere. The user's own programs folder (where per-user installers put
// programs too) needs no administrator, is the user's to change, and is left
// alone when the converter is uninstalled or installed again. It is read
// from LOCALAPPDATA, as Windows sets it for every user, so it is where the
// user's Explorer shows it.
std::string standardEncoderPath()
{
    const auto local = environmentVariable("LOCALAPPDATA");
    if (!local || local->empty())
        return {};
    std::string folder = *local;
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + "Programs\\FFmpeg\\bin\\ffmpeg.exe";
}

std::string installAdvice()
{
    const std::string standard = standardEncoderPath();
    const std::string place = standard.empty()
                                  ? std::string()
                                  : "unpack it so that ffmpeg.exe is at " + standard + ",\nor ";
    return "Download FFmpeg for Windows (64-bit) from https://ffmpeg.org/download.html, " + place
           + "add its bin folder to PATH,";
}
