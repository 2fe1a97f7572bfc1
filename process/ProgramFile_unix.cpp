// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Sorts a path by what the file system says of it and joins a folder to a name, with the
// separators of POSIX.
const char SearchPathSeparator = ':';

ProgramFileCheck checkProgramFile(const std::string &path)
{
    ProgramFileCheck check;
    struct stat info
    {
    };
    // stat() follows links, so a dangling one lands here, as does a path in a folder that may not
    // be searched; detail tells them apart.
    if (stat(path.c_str(), &info) != 0) {
        check.state = ProgramFileCheck::Missing;
        check.detail = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        check.state = ProgramFileCheck::NotAFile;
    } else if (access(path.c_str(), X_OK) != 0) {
        check.state = ProgramFileCheck::NotExecutable;
        check.detail = std::strerror(errno);
    }
    return check;
}

std::string pathInFolder(std::string folder, const std::string &name)
{
    if (folder.back() != '/')
        folder += '/';
    return folder + name;
}
