// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/RealEncoder.h"

#include <filesystem>
#include <system_error>

const char *const EncoderFileName = "ffmpeg";

std::string frontExecutablePath(const char *argv0)
{
    // On Linux the kernel knows the running file even when it was started
    // through a link; elsewhere the name it was started by has to do.
    std::error_code error;
    if (std::filesystem::exists("/proc/self/exe", error))
        return "/proc/self/exe";
    return argv0 ? argv0 : "";
}

std::string installAdvice()
{
#ifdef __APPLE__
    return "Install it with Homebrew: brew install ffmpeg";
#else
    return "Install it with your package manager, on Debian or Ubuntu: sudo apt-get install ffmpeg";
#endif
}
