// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAKEENCODER_H
#define FAKEENCODER_H

#include <QByteArrayList>
#include <QString>

// A stand-in encoder: a script placed where the program looks for the
// encoder, which records the arguments it was started with, each exactly as
// the bytes it received, into a file of its own.
class FakeEncoder
{
public:
    // Writes the script as folder/ffmpeg; the record goes into recordFolder.
    // With a delay it waits that long before it records anything.
    FakeEncoder(const QString &folder, const QString &recordFolder, double delaySeconds = 0);

    QString path() const { return m_path; }
    QString recordPath() const { return m_recordPath; }

    bool waitForRecord(int timeoutMs = 5000) const;
    // Everything the encoder was started with, its own path first.
    QByteArrayList recordedArguments() const;
    // Whether the encoder ran in a session of its own, as its leader.
    bool ranInItsOwnSession() const;

private:
    QString m_path;
    QString m_recordPath;
};

#endif
