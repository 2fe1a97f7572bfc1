// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

// Tells whether a path is a program, and searches a list of folders from left to right for the
// first program of a given name that accept, when given, agrees to; the result is empty when none
// is found.
bool isProgramFile(const std::string &path)
{
    return checkProgramFile(path).isProgram();
}

std::string findInSearchPath(const std::string &name, const std::string &searchPath,
                             const std::function<bool(const std::string &)> &accept)
{
    std::string::size_type begin = 0;
    while (begin <= searchPath.size()) {
        std::string::size_type end = searchPath.find(SearchPathSeparator, begin);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(begin, end - begin);
        begin = end + 1;
        // Two separators in a row, or one at the end, give an empty folder.
        if (folder.empty())
            continue;
        const std::string candidate = pathInFolder(folder, name);
        if (isProgramFile(candidate) && (!accept || accept(candidate)))
            return candidate;
    }
    return {};
}
