// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/MessageReader.h"

#include <utility>

namespace {

struct Tag
{
    const char *name;
    MessageLine::Level level;
};

constexpr Tag Tags[] = {
    {"[panic] ", MessageLine::Error}, {"[fatal] ", MessageLine::Error},
    {"[error] ", MessageLine::Error}, {"[warning] ", MessageLine::Warning},
    {"[info] ", MessageLine::Info},   {"[verbose] ", MessageLine::Info},
    {"[debug] ", MessageLine::Info},  {"[trace] ", MessageLine::Info},
};

// Where the level tag would start: after any "[name @ 0x...] " prefixes.
std::string::size_type afterSpeakers(const std::string &line)
{
    std::string::size_type at = 0;
    while (line.compare(at, 1, "[") == 0) {
        const std::string::size_type close = line.find("] ", at);
        if (close == std::string::npos || line.find(" @ ", at) > close)
            break;
        at = close + 2;
    }
    return at;
}

}  // namespace

MessageLine MessageReader::read(const std::string &line)
{
    const std::string::size_type at = afterSpeakers(line);
    for (const Tag &tag : Tags) {
        const std::string name = tag.name;
        if (line.compare(at, name.size(), name) == 0
            || line.compare(at, std::string::npos, name, 0, name.size() - 1) == 0) {
            m_level = tag.level;
            std::string text =
                line.substr(0, at) + line.substr(std::min(line.size(), at + name.size()));
            return {m_level, std::move(text)};
        }
    }
    // The line goes on a message that began on an earlier one.
    return {m_level, line};
}

bool shownAsItComes(const MessageLine &line)
{
    // A hint about FFmpeg's own speed, not about the video: with its sound
    // encoded apart (see SoundApart) the MP3 comes faster than it is
    // needed, and its input waits, as it should.
    static const char *const hints[] = {"Thread message queue blocking"};
    for (const char *hint : hints) {
        if (line.level == MessageLine::Warning && line.text.find(hint) != std::string::npos)
            return false;
    }
    return line.level != MessageLine::Info;
}
