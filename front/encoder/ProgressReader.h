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
    // The output's time so far; empty until FFmpeg knows it.
    std::optional<double> positionSeconds;
    // Seconds of video per second of work; empty until FFmpeg knows it.
    std::optional<double> speed;
    // FFmpeg wrote its last block: the run is over, well or not.
    bool ended = false;
};

// Reads FFmpeg's -progress output as it comes, in pieces of any size.
class ProgressReader
{
public:
    // Takes the bytes; true when they completed at least one block, which
    // current() then holds.
    bool take(const char *bytes, std::size_t count);
    const EncoderProgress &current() const { return m_current; }

private:
    // True when the line ends a block.
    bool read(const std::string &line);

    EncoderProgress m_current;
    EncoderProgress m_coming;
    // A block's lines end in a newline, a carriage return before it left out.
    LineSplitter m_lines{"\n", 256, "\r"};
};

#endif
