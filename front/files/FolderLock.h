// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOLDERLOCK_H
#define FOLDERLOCK_H

#include <functional>
#include <string>

// Keeps conversions into one folder apart. Two presses of Convert Video
// start two encoders told to write the same output.avi: without this, both
// could find it missing and write over each other, and the one that failed
// would then remove the other's file as its own. The second one waits; once
// the first is done, its file is there before the second looks.
class FolderLock
{
public:
    // Takes the lock on the folder that holds the file, calling onWait once
    // if another conversion holds it and this one has to wait. On Linux the
    // lock is a file of the user's own, in a folder only the user may write
    // into (the runtime folder, /tmp/vexor-front-UID, or the state folder),
    // named after the folder's device and number: only conversions take it,
    // whoever may open the folder itself, and a folder the user may write
    // into but not list is locked too.
    FolderLock(const std::string &filePath, const std::function<void()> &onWait);
    ~FolderLock();

    // The lock as a descriptor FFmpeg can inherit, so that the folder stays
    // locked for as long as FFmpeg runs, even past the front; -1 if none.
    int descriptor() const;
    // Why the folder could not be locked; empty when it is, or when there
    // was no file to lock for.
    const std::string &problem() const { return m_problem; }
    // The wait was ended by a stop signal (Ctrl+C): the lock is not held.
    bool stopped() const { return m_stopped; }

    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    // The folder that holds filePath, "." for a bare name.
    static std::string folderOf(const std::string &filePath);

    std::string m_problem;
    bool m_stopped = false;

#ifdef _WIN32
    void *m_mutex = nullptr;
#else
    int m_descriptor = -1;
#endif
};

#endif
