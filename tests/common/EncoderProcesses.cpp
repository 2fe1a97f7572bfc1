// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncoderProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor of pid's that leads into folder, as /proc/PID/fd/N; empty if none.
QString openFileIn(int pid, const QString &folder)
{
    // The slash at the end keeps a sibling out: for /tmp/a the prefix is /tmp/a/, which /tmp/ab/x
    // does not start with. Links are resolved first because /proc reports resolved paths.
    const QString inFolder = QFileInfo(folder).canonicalFilePath() + "/";
    const QString descriptors = "/proc/" + QString::number(pid) + "/fd/";
    // QDir::System also lists links whose target does not exist, which is how the descriptor of an
    // unlinked file appears.
    for (const QString &open : QDir(descriptors).entryList(QDir::AllEntries | QDir::System)) {
        char target[4096];
        const ssize_t length =
            readlink(QFile::encodeName(descriptors + open).constData(), target, sizeof(target));
        // readlink adds no terminating zero, so the length bounds the bytes. An unlinked file's
        // target still begins with its folder, with " (deleted)" at the end.
        if (length > 0 && QFile::decodeName(QByteArray(target, int(length))).startsWith(inFolder))
            return descriptors + open;
    }
    return {};
}

}  // namespace

qint64 bytesWrittenInto(int pid, const QString &folder)
{
    const QString open = openFileIn(pid, folder);
    struct stat status
    {
    };
    // stat follows the descriptor link to the open file itself, so the size is found even when no
    // name leads to it.
    if (open.isEmpty() || stat(QFile::encodeName(open).constData(), &status) != 0)
        return -1;
    return status.st_size;
}

QList<int> encodersWritingInto(const QString &folder)
{
    QList<int> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile command("/proc/" + entry + "/cmdline");
        // A process may end between the listing and this open; it is then skipped.
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("/proc/self/fd/"))
            continue;
        if (!openFileIn(pid, folder).isEmpty())
            found << pid;
    }
    return found;
}

QList<int> childrenOf(int pid)
{
    QList<int> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        entry.toInt(&isNumber);
        QFile status("/proc/" + entry + "/stat");
        if (!isNumber || !status.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = status.readAll();
        // Counting from the last bracket, "42 (a) b) S 7 1" leaves "S 7 1", so after[0] is the
        // state and after[1] the parent, 7.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toInt() == pid)
            found << entry.toInt();
    }
    return found;
}
