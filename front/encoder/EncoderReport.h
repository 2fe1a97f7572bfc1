// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENCODERREPORT_H
#define ENCODERREPORT_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "encoder/LineSplitter.h"
#include "encoder/MessageReader.h"

// What FFmpeg's own messages tell about a run, read line by line as they
// pass through the front on their way to the console.
struct EncoderReport
{
    // The first input's length, from its "Duration:" line; empty when FFmpeg
    // does not know it (a live source, a stream).
    std::optional<double> sourceSeconds;
    // The user pressed q: FFmpeg closes the file properly and exits with 0.
    bool stoppedByKey = false;
    // FFmpeg ended on a signal and closed the file properly first.
    bool closedOnSignal = false;
    // Writing failed because the disk is full.
    bool diskFull = false;
    // FFmpeg said it could not write or close its output: the file is not
    // whole, whatever its exit status (FFmpeg 5.1 exits with 0 after a
    // trailer it could not write).
    bool writeFailed = false;

    // Takes one line (or one progress update) of FFmpeg's standard error,
    // its level tag taken off.
    void read(const std::string &line);

    // Each line of FFmpeg's standard error as the report read it, for the
    // console: the line as it came, its message with the level read, and the
    // character that ended it. The stream is cut and its levels read once.
    using LineSink =
        std::function<void(const std::string &line, const MessageLine &message, char end)>;

    // Takes FFmpeg's standard error as it comes, in pieces of any size:
    // lines end in a newline, progress updates in a carriage return. Each
    // line then goes on to shown, when given.
    void take(const char *bytes, std::size_t count, const LineSink &shown = {});
    // Reads the last line, when the messages ended without a line end; one
    // that is not empty goes on to shown as if a newline ended it.
    void finish(const LineSink &shown = {});

private:
    MessageLine readTagged(const std::string &line);

    // FFmpeg runs with its messages' levels shown, which go before the
    // words read here.
    MessageReader m_levels;
    LineSplitter m_lines{"\n\r", 4096};
};

#endif
