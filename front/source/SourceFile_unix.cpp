// SPDX-License-Identifier: GPL-3.0-or-later
// The source opened once; the programs read it through /proc/self/fd.
#include "source/SourceFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/LinkWalk.h"

namespace {

// The name opened without following a last name that is a link, then
// following it only when nobody else could have put it there; -1 when it
// cannot be opened, or is not to be followed (untrusted then names it).
int openOnce(const std::string &name, std::string &untrusted)
{
    // Not close-on-exec: every program the front starts inherits it under
    // the same number. Non-blocking: a FIFO would wait for a writer here.
    constexpr int Flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;
    untrusted = untrustedLinkIn(name);
    if (!untrusted.empty())
        return -1;
    const int file = open(name.c_str(), Flags | O_NOFOLLOW);
    if (file >= 0 || errno != ELOOP)
        return file;
    // A link, looked at again now: in a shared folder a link the user or the
    // folder's owner made cannot be renamed by anyone else.
    untrusted = untrustedLinkIn(name);
    return untrusted.empty() ? open(name.c_str(), Flags) : -1;
}

}  // namespace

SourceFile::SourceFile(const std::string &name)
    : m_readPath(name)
{
    if (name.empty())
        return;
    // Only a file is opened here: opening a FIFO would let a program that
    // waits to write into it go ahead and find no reader when this closes,
    // and opening a device may start it.
    struct stat seen
    {
    };
    if (stat(name.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        m_untrustedLink = untrustedLinkIn(name);
        return;
    }
    int file = openOnce(name, m_untrustedLink);
    if (file >= 0 && (fstat(file, &seen) != 0 || !S_ISREG(seen.st_mode))) {
        close(file);
        file = -1;
    }
    if (file < 0)
        return;
    // Above the standard three, which a child has set up for it.
    if (file <= STDERR_FILENO) {
        const int above = fcntl(file, F_DUPFD, STDERR_FILENO + 1);
        close(file);
        file = above;
        if (file < 0)
            return;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    m_file = file;
    m_readPath = "/proc/self/fd/" + std::to_string(file);
}

SourceFile::~SourceFile()
{
    if (m_file >= 0)
        close(m_file);
}
