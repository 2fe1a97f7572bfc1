// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the encoder in the work folder is FFmpeg itself rather than the
// encoder front. The program gives the encoder the classic options of the
// handheld's own FFmpeg (-b for the video rate, the xvid encoder), which
// FFmpeg of the last decade refuses; only the front translates them. So a
// real FFmpeg found there is never run with them.

#ifndef FFMPEGITSELF_H
#define FFMPEGITSELF_H

#include <string>
#include <string_view>

// Text every FFmpeg program since 2011 carries for its banner, the one
// "Copyright (c) 2000-N the FFmpeg developers" line; the front, the old
// FFmpeg whose options the program gives, and a user's own script do not.
extern const std::string_view FfmpegSignature;

// Whether the file at path holds the signature; false for one that cannot
// be read, which the start then reports on its own. Reads the file through
// in pieces, so a static build of a hundred megabytes costs no more memory.
bool isFfmpegItself(const std::string &path);

#endif
