// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/LineSplitter.h"

#include <utility>

// Builds lines one character at a time and keeps the unfinished one in m_line between calls, so a
// piece may break off anywhere.
LineSplitter::LineSplitter(std::string ends, std::size_t longest, std::string ignored)
    : m_ends(std::move(ends))
    , m_longest(longest)
    , m_ignored(std::move(ignored))
{}

void LineSplitter::take(const char *bytes, std::size_t count,
                        const std::function<void(const std::string &, char)> &line)
{
    for (std::size_t index = 0; index < count; ++index) {
        const char character = bytes[index];
        if (m_ends.find(character) != std::string::npos) {
            // The callback is handed m_line itself, which is cleared right after, so it must copy
            // whatever it keeps.
            line(m_line, character);
            m_line.clear();
        } else if (m_ignored.find(character) == std::string::npos && m_line.size() < m_longest) {
            m_line += character;
        }
    }
}

std::string LineSplitter::rest()
{
    std::string rest;
    std::swap(rest, m_line);
    return rest;
}
