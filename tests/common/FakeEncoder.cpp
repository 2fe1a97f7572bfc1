// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEncoder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "Scripts.h"

// Writes a shell script that records how it was started, then lets a test wait for that record and
// read it back. The script leaves the arguments in one file and its process and session ids in
// another beside it. The argument file gets its final name last, so waitForRecord must succeed
// before the two reading methods are called.
FakeEncoder::FakeEncoder(const QString &folder, const QString &recordFolder, double delaySeconds)
    : m_path(QDir(folder).filePath(QStringLiteral("ffmpeg")))
    , m_recordPath(QDir(recordFolder).filePath(QStringLiteral("arguments")))
{
    const QByteArray record = QFile::encodeName(m_recordPath);
    QByteArray script = "#!/bin/sh\n";
    if (delaySeconds > 0)
        script += "sleep " + QByteArray::number(delaySeconds) + "\n";
    // A zero byte ends each argument, since an argument can hold a newline or a space but never a
    // zero byte.
    script += "for argument in \"$0\" \"$@\"; do printf '%s\\0' \"$argument\"; done > '" + record
              + ".part'\n";
    // Its process id and its session's (the sixth field of its stat line).
    script += "echo $$ $(cut -d ' ' -f 6 /proc/$$/stat) > '" + record + ".session'\n";
    // The rename comes last, so a record that exists is complete and its session file is already
    // written.
    script += "mv '" + record + ".part' '" + record + "'\n";
    if (!writeScript(m_path, script))
        qFatal("cannot write the fake encoder %s", qPrintable(m_path));
}

bool FakeEncoder::waitForRecord(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(m_recordPath)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

QByteArrayList FakeEncoder::recordedArguments() const
{
    QFile file(m_recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList arguments = file.readAll().split('\0');
    arguments.removeLast();  // after the last terminator
    return arguments;
}

bool FakeEncoder::ranInItsOwnSession() const
{
    QFile file(m_recordPath + QStringLiteral(".session"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArrayList ids = file.readAll().trimmed().split(' ');
    // A session's id is the process id of its leader, so "50 50" means the script leads its
    // session and "50 42" that it joined another's.
    return ids.size() == 2 && ids.at(0) == ids.at(1);
}
