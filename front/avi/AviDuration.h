// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AVIDURATION_H
#define AVIDURATION_H

#include <optional>
#include <string>

// The length of the video in an AVI file, in seconds, as its header states
// it: the video stream's frame count times its frame duration. Reading the
// header costs nothing next to starting ffprobe, which takes a noticeable
// part of a second. Empty for anything that is not an AVI with video.
std::optional<double> aviDurationSeconds(const std::string &path);

// The same, from the first bytes of such a file.
std::optional<double> aviDurationSecondsFromHeader(const std::string &header);

#endif
