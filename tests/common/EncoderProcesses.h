// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENCODERPROCESSES_H
#define ENCODERPROCESSES_H

#include <QList>
#include <QString>

// The FFmpeg processes the encoder front started to write into folder: they
// are handed the front's open file (/proc/self/fd/N) and hold a file of that
// folder open, named or not. Linux only.
QList<int> encodersWritingInto(const QString &folder);

// The processes whose parent is pid. Linux only.
QList<int> childrenOf(int pid);

// How much the FFmpeg process pid has written into its file in folder, named
// or not; -1 when it holds none open there.
qint64 bytesWrittenInto(int pid, const QString &folder);

#endif
