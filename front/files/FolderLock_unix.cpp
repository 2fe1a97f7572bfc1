// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FolderLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/StopSignals.h"

namespace {

// A folder of the user's own that nobody else may write into, open; -1
// when the descriptor is none.
int ownFolder(int folder, bool made = false)
{
    // One made just now under a umask that took the user's own rights away
    // (0277) gets them back.
    if (folder >= 0 && made)
        fchmod(folder, 0700);
    struct stat info
    {
    };
    if (folder >= 0
        && (fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()
            || (info.st_mode & 022) != 0)) {
        close(folder);
        return -1;
    }
    return folder;
}

// Where the user's lock files are kept, open: the runtime folder, else a
// folder of the user's own in /tmp, else one in the state folder. Each is
// taken only when it is the user's own and nobody else may write into it:
// another user's /tmp/vexor-front-UID is passed by.
int lockFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        const int folder = ownFolder(open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder >= 0)
            return folder;
    }
    const std::string shared = "/tmp/vexor-front-" + std::to_string(getuid());
    const bool made = mkdir(shared.c_str(), 0700) == 0;
    int folder =
        ownFolder(open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), made);
    if (folder >= 0)
        return folder;
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    const std::string base = state && *state == '/' ? std::string(state)
                             : home && *home == '/' ? std::string(home) + "/.local/state"
                                                    : std::string();
    if (base.empty())
        return -1;
    folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char *step : {"vexor-video-converter", "locks"}) {
        if (folder < 0)
            return -1;
        const bool madeStep = mkdirat(folder, step, 0700) == 0;
        const int next = ownFolder(
            openat(folder, step, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), madeStep);
        close(folder);
        folder = next;
    }
    return folder;
}

// The lock of a folder is a file of the user's own, named after the
// folder's device and number (so every spelling of the folder finds the
// same one), in a folder only the user can write into: only conversions
// take it, and nobody else can hold it or take it away.
int lockFileFor(const std::string &folder, std::string &problem)
{
    struct stat identity
    {
    };
    if (stat(folder.c_str(), &identity) != 0 || !S_ISDIR(identity.st_mode)) {
        // A folder that is not there is not locked: writing into it fails,
        // and says why.
        return -1;
    }
    const int place = lockFolder();
    if (place < 0) {
        problem = "no folder of the user's own for a lock file";
        return -1;
    }
    const std::string name = "vexor-folder-lock-" + std::to_string(identity.st_dev) + "-"
                             + std::to_string(identity.st_ino);
    // Open for reading only: flock needs no more, and a lock file made
    // under a umask that took writing away opens all the same.
    const int descriptor =
        openat(place, name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0)
        problem = std::strerror(errno);
    close(place);
    struct stat info
    {
    };
    if (descriptor >= 0
        && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid())) {
        problem = "the lock file is not a file of the user's own";
        close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace

FolderLock::FolderLock(const std::string &filePath, const std::function<void()> &onWait)
{
    if (filePath.empty())
        return;
    m_descriptor = lockFileFor(folderOf(filePath), m_problem);
    if (m_descriptor < 0)
        return;
    if (flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
        return;
    onWait();
    // Tried again every tenth of a second rather than waited for in one
    // call: a Ctrl+C that came just before a blocking wait would not end it.
    while (flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || stopSignalReceived() != 0) {
            m_stopped = stopSignalReceived() != 0;
            if (!m_stopped)
                m_problem = std::strerror(errno);
            close(m_descriptor);
            m_descriptor = -1;
            return;
        }
        poll(nullptr, 0, 100);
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
