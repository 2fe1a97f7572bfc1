// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/RealEncoder.h"

#include <windows.h>

#include "system/SystemStrings.h"

// Supplies the Windows answers to what the encoder's name is, where the front runs from and how to
// install FFmpeg.
const char *const EncoderFileName = "ffmpeg.exe";

std::string frontExecutablePath(const char *argv0)
{
    (void)argv0;
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    // A failed call returns 0, which leaves an empty path.
    buffer.resize(length);
    return toUtf8(buffer);
}

std::string installAdvice()
{
    return "Install it from https://ffmpeg.org/download.html and add its bin folder to PATH,";
}
