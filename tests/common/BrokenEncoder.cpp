// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrokenEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Scripts.h"

bool makeBrokenEncoder(const QString &path, const QString &kind)
{
    const QDir folder = QFileInfo(path).dir();
    if (kind == "missing")
        return !QFileInfo::exists(path);
    if (kind == "dangling")
        return QFile::link(folder.filePath("gone"), path);
    if (kind == "folder")
        return folder.mkdir(QFileInfo(path).fileName());
    if (kind == "plain") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
               && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // qFatal() ends the program, so a misspelt kind stops the test run and no return is needed.
    qFatal("no broken encoder of the kind %s", qPrintable(kind));
}

bool writeEncoderWithoutLibxvid(const QString &path, const QString &realFfmpeg)
{
    // The path stands in single quotes, so it may hold spaces but no single quote. exec hands the
    // real program's exit status straight to the caller.
    return writeScript(
        path,
        "#!/bin/sh\n"
        "for argument in \"$@\"; do\n"
        "    [ \"$argument\" = libxvid ] && { echo \"Unknown encoder 'libxvid'\" >&2; exit 1; }\n"
        "done\n"
        "exec '"
            + QFile::encodeName(realFfmpeg) + "' \"$@\"\n");
}
