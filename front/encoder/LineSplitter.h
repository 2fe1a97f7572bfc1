// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINESPLITTER_H
#define LINESPLITTER_H

#include <cstddef>
#include <functional>
#include <string>

// Cuts a stream that comes in pieces of any size into its lines: what
// FFmpeg writes to its standard error and to its progress file alike.
class LineSplitter
{
public:
    // ends: the characters that end a line; ignored: characters left out of
    // a line; a line longer than longest keeps its start only.
    LineSplitter(std::string ends, std::size_t longest, std::string ignored = {});

    // Calls line with each line the bytes complete and the character that
    // ended it.
    void take(const char *bytes, std::size_t count,
              const std::function<void(const std::string &line, char end)> &line);
    // The start of a line whose end has not come, taken: the splitter then
    // starts afresh.
    std::string rest();

private:
    std::string m_ends;
    std::size_t m_longest;
    std::string m_ignored;
    std::string m_line;
};

#endif
