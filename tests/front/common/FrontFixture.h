// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FRONTFIXTURE_H
#define FRONTFIXTURE_H

// What the tests of the encoder front share: the built front, the installed
// FFmpeg, clips made for a test, one run of the front with nobody at the
// console, and what a run leaves behind.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace FrontFixture {

// The built front, ENCODER_FRONT.
QString front();

// The installed program (ffmpeg, ffprobe) found on PATH past the front's
// own folder and any link to the front; empty when it is not installed.
QString installed(const QString &program);

// The program's command for the front, for one preset, with options for the
// input put before it.
QStringList conversion(int preset, const QString &input, const QString &output,
                       const QStringList &inputOptions = {});

// Makes path with the installed FFmpeg from the arguments given (the
// input options and the codecs); false with FFmpeg's words on failure.
bool makeClip(const QString &path, const QStringList &arguments, QByteArray *said = nullptr);

struct Run
{
    int status = -1;  // exit status; -1 when it did not end on its own
    QByteArray out;
    QByteArray said;  // standard error: the front's lines and FFmpeg's
};

// The front run in folder with standard input from the null device, as the
// program starts it where there is no terminal.
Run runQuietly(const QStringList &arguments, const QString &folder,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The front's last line: the one line that says how the run ended.
QByteArray lastLine(const QByteArray &said);

// The first 16 hex digits of the file's SHA-256, or "absent".
QByteArray checksum(const QString &path);

// Every entry in folder, hidden ones too, sorted by name.
QStringList entries(const QString &folder);

// ffprobe's answer for one stream: the entries asked for, comma-separated.
// The file is named by its bytes, so that a name that is no text (not
// UTF-8, control characters) is read all the same.
QString probe(const QByteArray &file, const QString &stream, const QString &showEntries);
QString probe(const QString &file, const QString &stream, const QString &showEntries);

// What the handheld needs, as "mpeg4,XVID,320,240 mp3,48000" for a good
// file: the video's codec, tag and size, then the sound's codec and rate.
QString handheldStreams(const QByteArray &file);
QString handheldStreams(const QString &file);

}  // namespace FrontFixture

#endif
