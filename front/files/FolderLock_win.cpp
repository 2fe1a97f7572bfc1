// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FolderLock.h"

#include <windows.h>

#include "system/StopSignals.h"
#include "system/SystemStrings.h"

// A named mutex per folder, named after the folder itself rather than the
// way the path spells it: "C:\Videos", "c:\videos\" and a relative
// "output.avi" started there are one folder, as one directory is one flock()
// on Linux. The volume and file number say which folder it is; one
// session's conversions share the name.
FolderLock::FolderLock(const std::string &filePath, const std::function<void()> &onWait)
{
    if (filePath.empty())
        return;
    const HANDLE folder = CreateFileW(toWide(folderOf(filePath)).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION identity{};
    const bool known = GetFileInformationByHandle(folder, &identity);
    CloseHandle(folder);
    if (!known)
        return;
    const std::string name =
        "Local\\vexor-encoder-front-" + std::to_string(identity.dwVolumeSerialNumber) + "-"
        + std::to_string(identity.nFileIndexHigh) + "-" + std::to_string(identity.nFileIndexLow);
    m_mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!m_mutex)
        return;
    if (WaitForSingleObject(m_mutex, 0) != WAIT_TIMEOUT)
        return;
    onWait();
    // Looked at every tenth of a second, so that a Ctrl+C ends the wait.
    while (WaitForSingleObject(m_mutex, 100) == WAIT_TIMEOUT) {
        if (stopSignalReceived() != 0) {
            m_stopped = true;
            CloseHandle(m_mutex);
            m_mutex = nullptr;
            return;
        }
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
