// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Gives the Windows answers about a path: what lies there, decided without asking for execute
// rights, and how a search path entry and a name are joined.
const char SearchPathSeparator = ';';

ProgramFileCheck checkProgramFile(const std::string &path)
{
    ProgramFileCheck check;
    std::error_code error;
    const fs::path native = fs::u8path(path);
    // Given an error_code, exists() returns false instead of throwing, so a path that cannot be
    // examined counts as Missing too.
    if (!fs::exists(native, error))  // follows links
        check.state = ProgramFileCheck::Missing;
    else if (!fs::is_regular_file(native, error))
        check.state = ProgramFileCheck::NotAFile;
    return check;
}

std::string pathInFolder(std::string folder, const std::string &name)
{
    // A PATH entry may be written in quotes.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
        folder = folder.substr(1, folder.size() - 2);
    if (folder.empty())
        return {};  // "" is no folder at all
    // Either slash already ends a folder: C:\bin gains a backslash, C:/bin/ does not.
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + name;
}
