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

// A folder the user may write into but not list cannot be opened to lock
// it: a lock file of the user's own stands for it, in the user's runtime
// folder, named after the folder's device and number (so every spelling of
// the folder finds the same one).
int lockFileFor(const std::string &folder, std::string &problem)
{
    struct stat identity {};
    if (stat(folder.c_str(), &identity) != 0) {
        problem = std::strerror(errno);
        return -1;
    }
    // Only a folder of the user's own that nobody else may write into.
    const auto isPrivate = [](const std::string &place) {
        struct stat info {};
        return lstat(place.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
            && (info.st_mode & 022) == 0;
    };
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string place = runtime && *runtime ? std::string(runtime) : std::string();
    if (!isPrivate(place)) {
        place = "/tmp/vexor-front-" + std::to_string(getuid());
        mkdir(place.c_str(), 0700);
    }
    if (!isPrivate(place)) {
        problem = "no private folder for a lock file";
        return -1;
    }
    const std::string name = place + "/vexor-folder-lock-" + std::to_string(identity.st_dev) + "-"
        + std::to_string(identity.st_ino);
    const int descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        problem = std::strerror(errno);
    return descriptor;
}

} // namespace

FolderLock::FolderLock(const std::string &filePath, const std::function<void()> &onWait)
{
    if (filePath.empty())
        return;
    const std::string folder = folderOf(filePath);
    m_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that is not there, or cannot be reached at all, is not
    // locked: writing into it fails, and says why.
    if (m_descriptor < 0 && errno == EACCES)
        m_descriptor = lockFileFor(folder, m_problem);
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
