// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MESSAGEREADER_H
#define MESSAGEREADER_H

#include <string>

// One line of FFmpeg's messages, run with "-loglevel level+info": each
// message starts with its level in brackets, after the name of the part of
// FFmpeg that speaks ("[mpeg4 @ 0x55...] [warning] Bitrate 1 is..."). A
// message of several lines is tagged once, at its start.
struct MessageLine
{
    enum Level { Unknown, Error, Warning, Info };
    Level level = Unknown;
    // The line without its level tag.
    std::string text;
};

// Reads FFmpeg's message lines in order, each taking the level of the
// message it belongs to.
class MessageReader
{
public:
    MessageLine read(const std::string &line);

private:
    MessageLine::Level m_level = MessageLine::Unknown;
};

// Whether a line is shown as it comes, rather than kept for the end:
// warnings, errors, and lines of no known level (a -loglevel of the
// user's own took the tags away); not a warning that is only a hint about
// FFmpeg's own speed.
bool shownAsItComes(const MessageLine &line);

#endif
