// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REALENCODER_H
#define REALENCODER_H

#include <string>

// The environment variable that names the real FFmpeg, overriding PATH.
constexpr const char *RealEncoderVariable = "VEXOR_FFMPEG";

struct RealEncoderSearch
{
    std::string path;     // the real FFmpeg; empty when none was found
    std::string problem;  // why not, in words for the user

    bool found() const { return !path.empty(); }
};

// Finds the FFmpeg to hand the work to: the one VEXOR_FFMPEG names, or else
// the first ffmpeg on PATH. The front is itself called ffmpeg and its folder
// may well be on PATH, so any candidate that is the very same file as the
// front (the running program at frontPath) is passed over.
RealEncoderSearch findRealEncoder(const std::string &frontPath);

// The file of the running front, as well as the system tells it.
std::string frontExecutablePath(const char *argv0);

// What to tell someone who has no FFmpeg at all.
std::string notInstalledMessage();

// FFmpeg's file name on this system, and how to install it here.
extern const char *const EncoderFileName;
std::string installAdvice();

#endif
