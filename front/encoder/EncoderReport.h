#ifndef ENCODERREPORT_H
#define ENCODERREPORT_H

#include <cstddef>
#include <optional>
#include <string>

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

    // Takes one line (or one progress update) of FFmpeg's standard error,
    // its level tag taken off.
    void read(const std::string &line);

    // Takes FFmpeg's standard error as it comes, in pieces of any size:
    // lines end in a newline, progress updates in a carriage return.
    void take(const char *bytes, std::size_t count);
    // Reads the last line, when the messages ended without a line end.
    void finish();

private:
    void readTagged(const std::string &line);

    // FFmpeg runs with its messages' levels shown, which go before the
    // words read here.
    MessageReader m_levels;
    std::string m_line;
};

#endif
