#include "EncoderProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QList<int> encodersWritingInto(const QString &folder)
{
    QList<int> found;
    const QString inFolder = QFileInfo(folder).canonicalFilePath() + "/";
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile command("/proc/" + entry + "/cmdline");
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("/proc/self/fd/"))
            continue;
        const QString descriptors = "/proc/" + entry + "/fd/";
        for (const QString &open : QDir(descriptors).entryList(QDir::AllEntries | QDir::System)) {
            char target[4096];
            const ssize_t length = readlink(QFile::encodeName(descriptors + open).constData(), target, sizeof(target));
            if (length > 0 && QFile::decodeName(QByteArray(target, int(length))).startsWith(inFolder)) {
                found << pid;
                break;
            }
        }
    }
    return found;
}
