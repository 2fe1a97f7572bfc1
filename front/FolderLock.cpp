#include "FolderLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

std::string folderOf(const std::string &filePath)
{
    const std::string::size_type slash = filePath.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? filePath.substr(0, 1) : filePath.substr(0, slash);
}

} // namespace

#ifdef _WIN32

// A named mutex per folder: the name cannot hold the path's backslashes, so
// it holds a hash of it, and one session's conversions share it.
FolderLock::FolderLock(const std::string &filePath, const std::function<void()> &onWait)
{
    if (filePath.empty())
        return;
    const std::string name = "Local\\vexor-encoder-front-"
                             + std::to_string(std::hash<std::string>{}(folderOf(filePath)));
    m_mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!m_mutex)
        return;
    if (WaitForSingleObject(m_mutex, 0) == WAIT_TIMEOUT) {
        onWait();
        WaitForSingleObject(m_mutex, INFINITE);
    }
}

// A mutex belongs to the thread that holds it and cannot be handed on;
// FFmpeg dies with the front there instead (see EncoderProcess).
int FolderLock::descriptor() const
{
    return -1;
}

FolderLock::~FolderLock()
{
    if (m_mutex) {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
}

#else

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

#endif
