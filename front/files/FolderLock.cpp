// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FolderLock.h"

// Cuts filePath at its last slash of either kind: "a/b.avi" gives "a", "/b.avi" gives "/".
std::string FolderLock::folderOf(const std::string &filePath)
{
    const std::string::size_type slash = filePath.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? filePath.substr(0, 1) : filePath.substr(0, slash);
}
