// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRESSREADER_H
#define PROGRESSREADER_H

#include <cstddef>
#include <optional>
#include <string>

#include "encoder/LineSplitter.h"

// How far FFmpeg is, from its machine-readable progress (-progress): one
// block of key=value lines, ended by "progress=continue" or "progress=end".
struct EncoderProgress
{
    // The video converted so far: the picture's length where the output has
    // a picture of a known rate, else the output's time; empty until FFmpeg
    // knows it.
    std::optional<double> positionSeconds;
    // Seconds of that video per second of work; empty until it can be told.
    std::optional<double> speed;
    // FFmpeg wrote its last block: the run is over, well or not.
    bool ended = false;
};

// Reads FFmpeg's -progress output as it comes, in pieces of any size.
//
// FFmpeg's out_time follows the stream that is furthest on. With many
// threads its picture falls behind its sound, and what is in flight at a stop
// is not in the file, so the position told is the picture's where there is
// one: its frames written (frame=) at the output's rate. The speed told is
// of the same: FFmpeg's own (out_time per second of work) scaled to it.
// Without a picture (no frame= in the blocks: sound only) or without a known
// rate, out_time and FFmpeg's speed are told as they are.
class ProgressReader
{
public:
    // pictureRate: the output's frames per second, when known.
    explicit ProgressReader(std::optional<double> pictureRate = std::nullopt);

    // Takes the bytes; true when they completed at least one block, which
    // current() then holds.
    bool take(const char *bytes, std::size_t count);
    const EncoderProgress &current() const { return m_current; }

private:
    // FFmpeg's own values, each the last one known.
    struct Values
    {
        std::optional<double> outTimeSeconds;
        std::optional<double> frames;
        std::optional<double> speed;
    };

    // True when the line ends a block.
    bool read(const std::string &line);
    // What a block with these values tells.
    EncoderProgress told(const Values &values) const;

    std::optional<double> m_pictureRate;
    EncoderProgress m_current;
    Values m_known;
    Values m_coming;
    // A block's lines end in a newline, a carriage return before it left out.
    LineSplitter m_lines{"\n", 256, "\r"};
};

#endif
