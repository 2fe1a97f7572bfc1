// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/EncoderReport.h"

#include <cstdio>
#include <string>

namespace {

// Every marker is read only at the start of a line, where FFmpeg puts its
// own: a source's tags are shown indented, each line of them, so a tag that
// holds the same text cannot pass for FFmpeg's word.
bool startsWith(const std::string &line, const char *text)
{
    return line.compare(0, std::char_traits<char>::length(text), text) == 0;
}

// "  Duration: 00:02:45.03, start: 0.000000, bitrate: 1205 kb/s"
std::optional<double> durationOf(const std::string &line)
{
    const std::string::size_type at = 2;
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str() + at + 10, "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return std::nullopt;  // "Duration: N/A"
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

bool contains(const std::string &line, const char *text)
{
    return line.find(text) != std::string::npos;
}

// FFmpeg's words when its output could not be written whole: the trailer
// (the AVI's index and lengths), the file's closing, or a packet.
// The parts of FFmpeg that speak ("[avi @ 0x55d0] ") are taken off first.
bool saysWriteFailed(const std::string &line)
{
    std::string words = line;
    while (startsWith(words, "[")) {
        const std::string::size_type end = words.find("] ");
        if (end == std::string::npos || words.find(" @ ") > end)
            break;
        words.erase(0, end + 2);
    }
    for (const char *start : {"Error writing trailer", "Error closing file ",
                              "av_interleaved_write_frame(): ", "Error muxing a packet"})
        if (startsWith(words, start))
            return true;
    return false;
}

}  // namespace

void EncoderReport::read(const std::string &line)
{
    if (!sourceSeconds && startsWith(line, "  Duration: "))
        sourceSeconds = durationOf(line);
    if (startsWith(line, "[q] command received."))
        stoppedByKey = true;
    if (startsWith(line, "Exiting normally, received signal"))
        closedOnSignal = true;
    if (contains(line, "No space left on device"))
        diskFull = true;
    if (saysWriteFailed(line))
        writeFailed = true;
}

void EncoderReport::take(const char *bytes, std::size_t count, const LineSink &shown)
{
    m_lines.take(bytes, count, [&](const std::string &line, char end) {
        const MessageLine message = readTagged(line);
        if (shown)
            shown(line, message, end);
    });
}

void EncoderReport::finish(const LineSink &shown)
{
    const std::string rest = m_lines.rest();
    const MessageLine message = readTagged(rest);
    if (shown && !rest.empty())
        shown(rest, message, '\n');
}

MessageLine EncoderReport::readTagged(const std::string &line)
{
    MessageLine message = m_levels.read(line);
    read(message.text);
    return message;
}
