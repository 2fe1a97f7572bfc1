// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURERATE_H
#define PICTURERATE_H

#include <optional>
#include <string>
#include <vector>

// The frame rate a command asks of its output's picture: the value of its
// last -r (or -r:v) after its last input, as a number ("30", "29.97"), a
// fraction ("30000/1001") or one of FFmpeg's names for the common rates
// ("ntsc", "pal", "film", "ntsc-film"). Empty when the command asks for no
// rate, asks for no picture (-vn), or names one not read here: the progress
// then follows FFmpeg's output time instead.
std::optional<double> pictureRateOf(const std::vector<std::string> &command);

// One rate as FFmpeg reads it, by the rules above; empty for anything else.
std::optional<double> pictureRateIn(const std::string &text);

#endif
