// SPDX-License-Identifier: GPL-3.0-or-later
// What the last line says when the video's real rate ended well above the
// rate the preset asked for, so the user is told the rate they got.
#ifndef RATENOTE_H
#define RATENOTE_H

#include <cstdint>
#include <optional>
#include <string>

// How far above the asked rate the real one may end before the user is
// told: ordinary clips end 1 to 6 % above it, so 15 % says something.
constexpr double RateNoteMargin = 1.15;

// Below this length the first key frame and the encoder's settling weigh
// enough to lift the rate by themselves (a 3-s clip ends 40 % above, by a
// few tens of kilobytes): that says nothing about the picture, and the note
// is left out.
constexpr double RateSettlingSeconds = 10;

// What was asked and what came out: the -b the command gave, in kbit/s,
// the bytes of the video's own chunks in the file, and the video's length.
struct RateFacts
{
    std::optional<double> askedKilobits;
    std::optional<std::uintmax_t> videoBytes;
    std::optional<double> seconds;
};

// A rate as the translated command gives it to -b:v, in kbit/s: "150k",
// "1.5M" or "150000" (bit/s); empty for anything else.
std::optional<double> kilobitsOf(const std::string &rate);

// The video's real rate in kbit/s, when all three facts are known and the
// length is not zero.
std::optional<double> realKilobits(const RateFacts &facts);

// The sentence for the end of the last line, with a leading space, when the
// real rate of a video of RateSettlingSeconds or more is more than
// RateNoteMargin times the asked one; empty otherwise or when a fact is
// missing. It gives both rates in whole kb/s and why: the picture is too
// detailed for the asked rate (MPEG-4's coarsest quantiser still needs more).
std::string rateNote(const RateFacts &facts);

#endif
