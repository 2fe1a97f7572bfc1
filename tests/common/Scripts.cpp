// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scripts.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool writeScript(const QByteArray &path, const QByteArray &text)
{
    const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (file < 0)
        return false;
    // A file that was there keeps its old mode through open().
    const bool written = write(file, text.constData(), size_t(text.size())) == text.size()
                         && fchmod(file, 0700) == 0;
    // close() stands first so that it runs even after a failed or short write.
    return close(file) == 0 && written;
}

bool writeScript(const QString &path, const QByteArray &text)
{
    return writeScript(QFile::encodeName(path), text);
}
