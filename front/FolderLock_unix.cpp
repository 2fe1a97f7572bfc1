/*
 * Takes an exclusive flock on the folder a file is in, and calls onWait once if the first try,
 * which does not block, fails.
 */
#include "FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const std::string &filePath, const std::function<void()> &onWait)
{
    if (filePath.empty())
        return;
    m_descriptor = open(folderOf(filePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0)
        return;
    if (flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
        return;
    onWait();
    // A signal can interrupt the wait, so EINTR tries again.
    while (flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
}

int FolderLock::descriptor() const
{
    return m_descriptor;
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

