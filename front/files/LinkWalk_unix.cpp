// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a link on a path that must not be followed: each name's owner and
// its folder's, looked at without following the name.
#include "files/LinkWalk.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/LinkTrust.h"

std::string untrustedLinkIn(const std::string &path)
{
    if (path.empty())
        return {};
    // A relative name starts in the working folder.
    std::string folder = path[0] == '/' ? "/" : ".";
    std::string::size_type at = 0;
    while (at < path.size()) {
        const std::string::size_type slash = path.find('/', at);
        const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
        if (end > at) {
            const std::string prefix = path.substr(0, end);
            struct stat name
            {
            };
            struct stat place
            {
            };
            if (lstat(prefix.c_str(), &name) == 0 && S_ISLNK(name.st_mode)
                && stat(folder.c_str(), &place) == 0) {
                const LinkPlace seen{name.st_uid, place.st_uid, place.st_mode & 07777u};
                if (!linkMayBeFollowed(seen, geteuid()))
                    return prefix;
            }
            folder = prefix;
        }
        at = end + 1;
    }
    return {};
}
