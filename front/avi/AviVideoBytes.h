// SPDX-License-Identifier: GPL-3.0-or-later
// How many bytes of an AVI file are the video's own pictures, from which the
// last line tells the rate the video really came out at.
#ifndef AVIVIDEOBYTES_H
#define AVIVIDEOBYTES_H

#include <cstdint>
#include <optional>
#include <string>

// The sum of the sizes of the first video stream's chunks ("00dc", "00db")
// in every movi list of an AVI file, the OpenDML extensions (AVIX) and
// rec lists included: only chunk headers are read. Empty for anything that
// is not an AVI with video.
std::optional<std::uintmax_t> aviVideoBytes(const std::string &path);

// The same, from a whole file's bytes.
std::optional<std::uintmax_t> aviVideoBytesOf(const std::string &contents);

#endif
