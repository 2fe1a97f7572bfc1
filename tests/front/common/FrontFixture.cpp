// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrontFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include "QualityPresets.h"

namespace FrontFixture {

// Starts the encoder front and the installed FFmpeg tools as child processes, and reads back what
// they print and leave on disk. The two are kept apart because the front may itself be found on
// PATH as ffmpeg: clips and probes use the program found past it, while a quiet run starts the
// built front by its path. Overloads taking a file name as text encode it and hand it to the one
// taking bytes.
QString front()
{
    return QStringLiteral(ENCODER_FRONT);
}

QString installed(const QString &program)
{
    const QString frontFile = QFileInfo(front()).canonicalFilePath();
    QStringList folders = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    // Canonical paths resolve links, so a folder is dropped when its ffmpeg is a link to the front
    // as well as when it is the front itself.
    folders.removeIf([&](const QString &folder) {
        return QFileInfo(QDir(folder).filePath("ffmpeg")).canonicalFilePath() == frontFile;
    });
    return QStandardPaths::findExecutable(program, folders);
}

QStringList conversion(int preset, const QString &input, const QString &output,
                       const QStringList &inputOptions)
{
    // FFmpeg applies options to the next file named, so the input's go before -i and the preset's
    // before the output. The preset is split at spaces, so no single argument in it can contain
    // one.
    return inputOptions + QStringList{"-i", input}
           + QString::fromStdString(qualityPreset(preset).options).split(' ', Qt::SkipEmptyParts)
           + QStringList{output};
}

bool makeClip(const QString &path, const QStringList &arguments, QByteArray *said)
{
    QProcess make;
    make.start(installed("ffmpeg"),
               QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{path});
    // The exit code means something only after a normal exit, so that is checked first. A clip not
    // made within 60 seconds counts as failed.
    const bool made = make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit
                      && make.exitCode() == 0;
    if (said)
        *said = make.readAllStandardError();
    return made;
}

Run runQuietly(const QStringList &arguments, const QString &folder,
               const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(front(), arguments);
    // A run still going after 60 seconds is killed; the second wait collects it, and its status
    // becomes -1 because it did not exit normally. What it printed until then is still returned.
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.said = process.readAllStandardError();
    return run;
}

QByteArray lastLine(const QByteArray &said)
{
    // Trimming first drops the final line end, which would otherwise leave an empty last piece:
    // "a\nb\n" gives "b". Empty input still splits into one piece, so last() has something to
    // return.
    return said.trimmed().split('\n').last().trimmed();
}

QByteArray checksum(const QString &path)
{
    QFile file(path);
    // A file that exists but cannot be opened gives "absent" too.
    if (!file.open(QIODevice::ReadOnly))
        return "absent";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

QString probe(const QByteArray &file, const QString &stream, const QString &showEntries)
{
    // ffprobe is given the file open, as /proc/self/fd/N: a command line of
    // Qt's is text, and would change a name that is not.
    const int descriptor = open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    QProcess probe;
    // Runs in the child only, between fork and exec: clearing the close-on-exec flag there lets
    // ffprobe inherit the descriptor under the same number, while other children started by the
    // test do not get it.
    probe.setChildProcessModifier([descriptor] { fcntl(descriptor, F_SETFD, 0); });
    probe.start(installed("ffprobe"),
                {"-v", "error", "-select_streams", stream, "-show_entries", showEntries, "-of",
                 "csv=p=0", QString("/proc/self/fd/%1").arg(descriptor)});
    probe.waitForFinished(30000);
    // Closed only after the wait, since the child gets its copy when it is forked.
    close(descriptor);
    return QString::fromLatin1(probe.readAllStandardOutput().trimmed());
}

QString probe(const QString &file, const QString &stream, const QString &showEntries)
{
    return probe(QFile::encodeName(file), stream, showEntries);
}

QString handheldStreams(const QByteArray &file)
{
    // A file without sound gives the video's part followed by a single space.
    return probe(file, "v:0", "stream=codec_name,codec_tag_string,width,height") + ' '
           + probe(file, "a:0", "stream=codec_name,sample_rate");
}

QString handheldStreams(const QString &file)
{
    return handheldStreams(QFile::encodeName(file));
}

}  // namespace FrontFixture
