#include "FakeEncoder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

FakeEncoder::FakeEncoder(const QString &folder, const QString &recordFolder, double delaySeconds)
    : m_path(QDir(folder).filePath(QStringLiteral("ffmpeg")))
    , m_recordPath(QDir(recordFolder).filePath(QStringLiteral("arguments")))
{
    const QByteArray record = QFile::encodeName(m_recordPath);
    QFile script(m_path);
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write the fake encoder %s", qPrintable(m_path));
    script.write("#!/bin/sh\n");
    if (delaySeconds > 0)
        script.write("sleep " + QByteArray::number(delaySeconds) + "\n");
    script.write("for argument in \"$0\" \"$@\"; do printf '%s\\0' \"$argument\"; done > '"
                 + record + ".part'\n");
    script.write("mv '" + record + ".part' '" + record + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

