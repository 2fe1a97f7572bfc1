// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BrokenEncoder.h"
#include "FrontFixture.h"
#include "QualityPresets.h"

namespace {

// Runs the built front as a child process with the real FFmpeg and checks its exit code, its
// messages and the files it leaves. initTestCase comes first and sets the paths, a link to the
// front and a short clip, which the tests then only read. A test builds its arguments with
// conversion() and its variables with environment(), and hands both to runFront(), which returns
// one FrontRun. Outputs go into folders emptied by freshFolder(), so no row meets files of an
// earlier one. On standard error, "Running:" tells whether and how often FFmpeg was started, and
// the last line tells the outcome.
struct FrontRun
{
    // Stays -1 when the front could not be started, and is set to -1 when it crashed, so neither
    // is mistaken for a status the front chose itself.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What the front finds on standard input: a pipe that ends after the given bytes, or the null
// device. Neither is a terminal, so nobody can be asked anything.
enum class Input { ClosedPipe, NullDevice };

QString lastLine(const QByteArray &text)
{
    // Trimming comes first, as the newline after the last message would otherwise make an empty
    // last element. Empty text still splits into one empty element, so last() has something to
    // return.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.last());
}

// A failing QVERIFY here records the failure but returns only from this helper, not from the test
// that called it. The file is closed on return, so a process started afterwards sees all of the
// content.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file and an empty one both give an empty array, so compare the result with content
// that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the first stream of the type, or an empty object when there is none. Its values then read
// as empty text or 0, and the comparisons in the test fail instead of the lookup.
QJsonObject streamOfType(const QJsonArray &streams, const QString &type)
{
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

double number(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString().toDouble();
}

}  // namespace

class TestEncoderFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void findsRealFfmpegPastItself_data();
    void findsRealFfmpegPastItself();
    void saysWhenFfmpegIsMissing_data();
    void saysWhenFfmpegIsMissing();
    void neverRunsItself();

    void convertsEveryPreset_data();
    void convertsEveryPreset();
    void fallsBackToMpeg4WithoutLibxvid();
    void keepsExistingOutputWithoutTerminal_data();
    void keepsExistingOutputWithoutTerminal();
    void failedRunLeavesNoOutput_data();
    void failedRunLeavesNoOutput();
    void soundThatStopsShortFails_data();
    void soundThatStopsShortFails();

private:
    QProcessEnvironment environment(const QString &path, const QString &namedEncoder = {}) const;
    FrontRun runFront(const QStringList &arguments, const QProcessEnvironment &environment,
                      const QByteArray &input = {}, Input mode = Input::ClosedPipe) const;
    QString fillIn(QString text) const;
    QStringList conversion(int preset, const QString &input, const QString &output) const;
    QString freshFolder(const QString &name) const;

    // Holds everything the tests write, and is removed with its content when the test object goes.
    QTemporaryDir m_dir;
    QString m_front = FrontFixture::front();
    QString m_realFfmpeg;
    QString m_ffprobe;
    QString m_clip;
    QString m_frontFolder;
    QString m_linkFolder;
    QString m_realFolder;
};

void TestEncoderFront::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The canonical path is empty for a file that does not exist, which is how a front that was
    // not built is noticed before any test runs.
    const QString front = QFileInfo(m_front).canonicalFilePath();
    QVERIFY2(!front.isEmpty(), qPrintable("the front is not built: " + m_front));
    m_frontFolder = QFileInfo(m_front).absolutePath();

    m_realFfmpeg = FrontFixture::installed("ffmpeg");
    m_ffprobe = FrontFixture::installed("ffprobe");
    QVERIFY2(!m_realFfmpeg.isEmpty() && !m_ffprobe.isEmpty(),
             "these tests need FFmpeg and ffprobe installed (scripts/setup installs them)");
    // Links are not resolved here: this is the folder in which the program was found, and the
    // "Running:" line is later compared with this very path.
    m_realFolder = QFileInfo(m_realFfmpeg).absolutePath();

    m_linkFolder = m_dir.filePath("link");
    QVERIFY(QDir().mkpath(m_linkFolder));
    // A symbolic link named ffmpeg: another path to the same file, which the front has to
    // recognise as itself. neverRunsItself uses a copy for the opposite case.
    QVERIFY(QFile::link(m_front, QDir(m_linkFolder).filePath("ffmpeg")));

    // Three seconds of moving picture and a tone, in a file the way the
    // user's videos come: H.264 and AAC in MP4, 640x480 at 25 fps.
    m_clip = m_dir.filePath("clip.mp4");
    QProcess generate;
    // The clip differs from the wanted output in each respect checked later: 640x480 must become
    // 320x240, 25 pictures a second must become 30, and 44100 Hz must become 48000. A conversion
    // that merely passed something through would be noticed.
    generate.start(m_realFfmpeg,
                   {"-hide_banner", "-loglevel", "error", "-nostdin",
                    "-f",           "lavfi",     "-i",    "testsrc2=s=640x480:r=25:d=3",
                    "-f",           "lavfi",     "-i",    "sine=f=440:r=44100:d=3",
                    "-pix_fmt",     "yuv420p",   "-c:v",  "libx264",
                    "-preset",      "ultrafast", "-c:a",  "aac",
                    m_clip});
    QVERIFY(generate.waitForFinished(60000));
    QVERIFY2(generate.exitCode() == 0, generate.readAllStandardError().constData());
}

QProcessEnvironment TestEncoderFront::environment(const QString &path,
                                                  const QString &namedEncoder) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables could be set in the shell that starts the tests and would then decide the
    // result, so every run begins without them.
    environment.remove("VEXOR_FFMPEG");
    environment.remove("VEXOR_FRONT_RUNNING");
    // Replaces the whole PATH, so a row decides exactly which folders are searched. The front
    // itself is started by its full path and does not need to be on it.
    environment.insert("PATH", fillIn(path));
    // Without a named encoder the variable stays unset, rather than being set to an empty value.
    if (!namedEncoder.isEmpty())
        environment.insert("VEXOR_FFMPEG", fillIn(namedEncoder));
    return environment;
}

FrontRun TestEncoderFront::runFront(const QStringList &arguments,
                                    const QProcessEnvironment &environment, const QByteArray &input,
                                    Input mode) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir.path());
    // The redirection takes effect when the process starts, so it has to be set before start().
    if (mode == Input::NullDevice)
        process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_front, arguments);
    FrontRun run;
    if (!process.waitForStarted())
        return run;
    // Only a pipe can be written to and closed. Closing it gives the front the end of input after
    // the given bytes; left open, a read from it could wait until the time limit.
    if (mode == Input::ClosedPipe) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(60000))
        process.kill();
    // After a crash exitCode() means nothing, so it is read only after a normal exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Test rows speak of folders by name, as they are only known at run time.
QString TestEncoderFront::fillIn(QString text) const
{
    // Works on its own copy of the text. "{link}:{real}", for example, becomes the link's folder,
    // a colon and the folder of the installed FFmpeg. Text without a placeholder comes back
    // unchanged.
    return text.replace("{front}", m_frontFolder)
        .replace("{link}", m_linkFolder)
        .replace("{real}", m_realFolder)
        .replace("{dir}", m_dir.path());
}

// The command the converter gives its encoder, for one preset.
QStringList TestEncoderFront::conversion(int preset, const QString &input,
                                         const QString &output) const
{
    // The options are one string split at spaces, so no option value may contain a space itself.
    // Skipping empty parts keeps a double space from becoming an empty argument. The two paths are
    // added whole and may contain spaces.
    return QStringList{"-i", input}
           + QString::fromStdString(qualityPreset(preset).options).split(' ', Qt::SkipEmptyParts)
           + QStringList{output};
}

// The folder is emptied on each call, so call this once in a test and keep the path: a second call
// with the same name deletes what was put there.
QString TestEncoderFront::freshFolder(const QString &name) const
{
    const QString folder = m_dir.filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void TestEncoderFront::findsRealFfmpegPastItself_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namedEncoder");

    QTest::newRow("front first on PATH") << "{front}:{real}" << "";
    QTest::newRow("link to the front first") << "{link}:{real}" << "";
    // The front turns up three times before FFmpeg, so skipping just the first match would not be
    // enough.
    QTest::newRow("front, link, front, then FFmpeg") << "{front}:{link}:{front}:{real}" << "";
    // PATH leads only to the front here, so the real FFmpeg can be reached through VEXOR_FFMPEG
    // alone.
    QTest::newRow("named, PATH only the front") << "{front}" << "{real}/ffmpeg";
    // clang-format on
}

void TestEncoderFront::findsRealFfmpegPastItself()
{
    QFETCH(QString, path);
    QFETCH(QString, namedEncoder);

    const FrontRun run = runFront({"-version"}, environment(path, namedEncoder));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("ffmpeg version"), run.out.constData());
    // The version text would look the same from any FFmpeg, so the full path in this line is what
    // shows that the right one was chosen.
    QVERIFY2(run.err.contains("Running: " + QDir(m_realFolder).filePath("ffmpeg").toLocal8Bit()
                              + " -version"),
             run.err.constData());
}

void TestEncoderFront::saysWhenFfmpegIsMissing_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namedEncoder");
    QTest::addColumn<QStringList>("message");

    const QStringList notInstalled{"FFmpeg is not installed", "sudo apt-get install ffmpeg", "VEXOR_FFMPEG"};
    QTest::newRow("only the front on PATH") << "{front}" << "" << notInstalled;
    QTest::newRow("front and a link to it") << "{front}:{link}" << "" << notInstalled;
    QTest::newRow("empty PATH") << "" << "" << notInstalled;
    // The real FFmpeg is on PATH in the three rows with a named encoder. A wrong name must still
    // be reported, not passed over in favour of PATH.
    QTest::newRow("named the front") << "{real}" << "{front}/ffmpeg"
                                     << QStringList{"VEXOR_FFMPEG names this encoder front itself"};
    QTest::newRow("named a link to the front") << "{real}" << "{link}/ffmpeg"
                                               << QStringList{"VEXOR_FFMPEG names this encoder front itself"};
    QTest::newRow("named nothing there") << "{real}" << "{dir}/nowhere/ffmpeg"
                                         << QStringList{"which is not a program that can be run"};
    // clang-format on
}

void TestEncoderFront::saysWhenFfmpegIsMissing()
{
    QFETCH(QString, path);
    QFETCH(QString, namedEncoder);
    QFETCH(QStringList, message);

    const QString output = QDir(freshFolder("missing")).filePath("output.avi");
    const FrontRun run = runFront(conversion(3, m_clip, output), environment(path, namedEncoder));
    // The status a shell gives for a command that is not found.
    QCOMPARE(run.exitCode, 127);
    for (const QString &part : message)
        QVERIFY2(run.err.contains(part.toLocal8Bit()), run.err.constData());
    // The failure has to come before any start of FFmpeg, and so before an output file could
    // appear.
    QVERIFY(!run.err.contains("Running:"));
    QVERIFY(!QFile::exists(output));
}

void TestEncoderFront::neverRunsItself()
{
    // A copy is a different file, so only the marker the front leaves for
    // what it starts can stop the copy from starting itself again.
    const QString copy = QDir(freshFolder("copy")).filePath("ffmpeg");
    // QFile::copy takes the permissions along, so the copy can be run.
    QVERIFY(QFile::copy(m_front, copy));

    const FrontRun run = runFront({"-version"}, environment("{real}", copy));
    // The status a shell gives for a program that was found but could not be run, which keeps this
    // apart from the 127 for a missing FFmpeg.
    QCOMPARE(run.exitCode, 126);
    QVERIFY2(run.err.contains("started in place of FFmpeg by itself"), run.err.constData());
    // The copy writes to the same standard error. One line means that the front started the copy,
    // and the copy stopped before starting anything.
    QCOMPARE(run.err.count("Running:"), 1);
}

void TestEncoderFront::convertsEveryPreset_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("videoKbps");
    QTest::addColumn<int>("audioKbps");
    QTest::addColumn<bool>("fullReport");  // the last line then gives bytes and seconds exactly

    QTest::newRow("1 very good") << 1 << 300 << 192 << false;
    // The same preset and rates as the row before, so the two forms of the last line are tried on
    // the same conversion.
    QTest::newRow("1 very good, full report") << 1 << 300 << 192 << true;
    QTest::newRow("2 good") << 2 << 200 << 160 << false;
    QTest::newRow("3 average") << 3 << 150 << 128 << false;
    QTest::newRow("4 good video") << 4 << 200 << 128 << false;
    QTest::newRow("5 good sound") << 5 << 150 << 160 << true;
    // clang-format on
}

void TestEncoderFront::convertsEveryPreset()
{
    QFETCH(int, preset);
    QFETCH(int, videoKbps);
    QFETCH(int, audioKbps);
    QFETCH(bool, fullReport);

    const QString output = QDir(freshFolder("preset")).filePath("output.avi");
    QProcessEnvironment asked = environment("{front}:{real}");
    // The variable is set or removed explicitly, as the environment begins as a copy of the one
    // the tests run in and may already hold it.
    if (fullReport)
        asked.insert("VEXOR_FULL_REPORT", "1");
    else
        asked.remove("VEXOR_FULL_REPORT");
    const FrontRun run = runFront(conversion(preset, m_clip, output), asked);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The sound is encoded to MP3 by an FFmpeg of its own, the picture's
    // FFmpeg copies it.
    QVERIFY2(run.err.contains(QStringLiteral(" -vn -sn -dn -acodec libmp3lame -b:a %1k -ar 48000 ")
                                  .arg(audioKbps)
                                  .toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.contains(QStringLiteral(" -c:a copy -vcodec libxvid -vtag XVID -b:v %1k ")
                                  .arg(videoKbps)
                                  .toUtf8()),
             run.err.constData());

    QProcess probe;
    // With -count_frames ffprobe decodes the streams and fills in nb_read_frames, the pictures
    // that really came out, instead of relying on what the file's header claims.
    probe.start(m_ffprobe,
                {"-v", "error", "-count_frames", "-of", "json", "-show_entries",
                 "stream=codec_type,codec_name,codec_tag_string,width,height,r_frame_rate,"
                 "avg_frame_rate,nb_read_frames,duration,sample_rate,bit_rate",
                 output});
    QVERIFY(probe.waitForFinished(30000));
    const QJsonArray streams =
        QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    const QJsonObject video = streamOfType(streams, "video");
    const QJsonObject audio = streamOfType(streams, "audio");
    qInfo("video %s", QJsonDocument(video).toJson(QJsonDocument::Compact).constData());
    qInfo("audio %s", QJsonDocument(audio).toJson(QJsonDocument::Compact).constData());

    QCOMPARE(FrontFixture::handheldStreams(output), QString("mpeg4,XVID,320,240 mp3,48000"));
    QCOMPARE(video.value("r_frame_rate").toString(), "30/1");
    QCOMPARE(video.value("avg_frame_rate").toString(), "30/1");

    // Thirty pictures a second really decoded, not index entries left empty.
    const double duration = number(video, "duration");
    QVERIFY2(qAbs(duration - 3.0) < 0.1, qPrintable(QString::number(duration)));
    // For 3.0 seconds this expects 90 pictures, made from the clip's 75, and allows one more or
    // less for rounding at the end.
    QVERIFY(qAbs(number(video, "nb_read_frames") - 30 * duration) <= 1);

    // The sound has to keep closely to its rate: for 128 kbit/s the 2 % allow 2.56 either way.
    QVERIFY(qAbs(number(audio, "bit_rate") / 1000 - audioKbps) <= audioKbps * 0.02);

    // Rate control in a three-second clip overshoots somewhat, the first key
    // frame weighing most, yet it stays far from the 800 the preset overrides.
    const double videoRate = number(video, "bit_rate") / 1000;
    // For 300 kbit/s this accepts 240 to 480, and for 150 it accepts 120 to 240.
    QVERIFY2(videoRate > videoKbps * 0.8 && videoRate < videoKbps * 1.6,
             qPrintable(QString::number(videoRate)));

    const QString last = lastLine(run.err);
    const qint64 size = QFileInfo(output).size();
    if (fullReport) {
        const QRegularExpression written("^Written (.+): (\\d+) bytes, ([0-9.]+) s\\.$");
        const QRegularExpressionMatch match = written.match(last);
        QVERIFY2(match.hasMatch(), qPrintable(last));
        QCOMPARE(match.captured(1), output);
        QCOMPARE(match.captured(2).toLongLong(), size);
        QVERIFY(qAbs(match.captured(3).toDouble() - duration) < 0.01);
    } else {
        // A three-second clip of these rates is some 100 kB: in kB, in units
        // of 1000, without decimals from 100 on; its length in tenths.
        QVERIFY2(size > 10000 && size < 999500, qPrintable(QString::number(size)));
        // The limit is 99950 and not 100000 because of rounding: 99949 bytes give "99.9", while
        // 99950 with one decimal would round up to four digits and is expected as "100".
        const QString kB = size < 99950 ? QString::number(size / 1000.0, 'f', 1)
                                        : QString::number(qRound(size / 1000.0));
        QCOMPARE(last, "Written " + output + ": " + kB + " kB, " + QString::number(duration, 'f', 1)
                           + " s.");
    }
}

void TestEncoderFront::fallsBackToMpeg4WithoutLibxvid()
{
    // An FFmpeg built without libxvid answers the way the real one does.
    const QString folder = freshFolder("without-libxvid");
    // Not named ffmpeg and not on PATH, so it is found only because VEXOR_FFMPEG names it.
    const QString encoder = QDir(folder).filePath("ffmpeg-without-libxvid");
    QVERIFY(writeEncoderWithoutLibxvid(encoder, m_realFfmpeg));

    const QString output = QDir(folder).filePath("output.avi");
    const FrontRun run = runFront(conversion(3, m_clip, output), environment("{front}", encoder));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("no working libxvid encoder; running again with mpeg4"),
             run.err.constData());
    // One line for the try with libxvid and one for the run with mpeg4. A third would mean that
    // the front went on trying.
    QCOMPARE(run.err.count("Running:"), 2);
    // The fallback keeps the XVID tag, so the file is still marked as the one libxvid would have
    // made.
    QVERIFY(run.err.contains(" -vcodec mpeg4 -vtag XVID "));
    QVERIFY(lastLine(run.err).startsWith("Written " + output));
}

void TestEncoderFront::keepsExistingOutputWithoutTerminal_data()
{
    // clang-format off
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("input closed") << int(Input::ClosedPipe) << QByteArray();
    // FFmpeg would take this for the user's yes without the front's -n.
    QTest::newRow("input says yes") << int(Input::ClosedPipe) << QByteArray("y\ny\n");
    QTest::newRow("null device") << int(Input::NullDevice) << QByteArray();
    // clang-format on
}

void TestEncoderFront::keepsExistingOutputWithoutTerminal()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, input);

    const QString output = QDir(freshFolder("existing")).filePath("output.avi");
    // Content that no conversion would produce, compared as a whole afterwards, so that
    // truncating, appending and replacing are all noticed.
    const QByteArray before = "an earlier conversion\n" + QByteArray(1000, '\x7f');
    writeFile(output, before);

    const FrontRun run =
        runFront(conversion(3, m_clip, output), environment("{front}:{real}"), input, Input(mode));
    QCOMPARE(run.exitCode, 1);
    // The front answers no itself: FFmpeg is not even started.
    QVERIFY2(!run.err.contains("Running:"), run.err.constData());
    QCOMPARE(lastLine(run.err),
             "Not converted: " + output + " was there before this run and is left in place.");
    QCOMPARE(readFile(output), before);
    // Hidden entries are listed too, so a temporary file left beside the output would fail the
    // test.
    QCOMPARE(QDir(QFileInfo(output).path())
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"output.avi"});
}

void TestEncoderFront::failedRunLeavesNoOutput_data()
{
    // clang-format off
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("failure");
    // Whether output.avi had been begun when the run failed. Only then does the last line also say
    // that the unfinished file was removed.
    QTest::addColumn<bool>("wasWritten");

    // FFmpeg opens output.avi before the picture's encoder refuses the size.
    // (An input that is no video: tst_frontfaults.)
    QTest::newRow("picture's encoder refuses")
        << "320x240" << "320x241" << "Failed: FFmpeg exited with status 1." << true;
    // The sound's FFmpeg fails first; the picture's, finding no sound, then
    // fails too, and the sound's own words say why.
    QTest::newRow("sound's encoder refuses")
        << "48000" << "12345"
        << "Failed: the sound could not be encoded: FFmpeg exited with status 1 (Error initializing "
           "output stream 0:0 -- Error while opening encoder for output stream #0:0 - maybe "
           "incorrect parameters such as bit_rate, rate, width or height)."
        << false;
    // clang-format on
}

void TestEncoderFront::failedRunLeavesNoOutput()
{
    QFETCH(QString, replaced);
    QFETCH(QString, replacement);
    QFETCH(QString, failure);
    QFETCH(bool, wasWritten);

    const QString folder = freshFolder("failed");
    const QString output = QDir(folder).filePath("output.avi");
    QStringList arguments = conversion(3, m_clip, output);
    // The replaced value must be a whole argument of preset 3, such as "320x240". If the preset
    // changes and the value is gone, indexOf gives -1, which is no valid index, so the rows have
    // to change along with it.
    arguments[arguments.indexOf(replaced)] = replacement;

    const FrontRun run = runFront(arguments, environment("{front}:{real}"));
    QVERIFY(run.exitCode != 0);
    QCOMPARE(lastLine(run.err),
             failure + (wasWritten ? " The unfinished " + output + " was removed." : QString()));
    QVERIFY(!QFile::exists(output));
    // The folder must be completely empty, which also rules out partial files under another name.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// The sound's own FFmpeg ends after a second of the three: the picture's
// FFmpeg finishes with status 0 and a file whose sound stops short, which
// is no finished conversion. A stand-in FFmpeg runs the real one, and as
// the sound's, lets it write a second and then ends as the row says.
void TestEncoderFront::soundThatStopsShortFails_data()
{
    // clang-format off
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("failure");

    QTest::newRow("ended by a signal") << "kill -SEGV $$"
        << "Failed: the sound could not be encoded: FFmpeg was ended by signal 11.";
    // The text goes to standard error, as FFmpeg's own messages do, and has to come back in
    // brackets in the front's last line.
    QTest::newRow("exits with an error") << "echo 'Error while decoding stream #0:1' >&2; exit 3"
        << "Failed: the sound could not be encoded: FFmpeg exited with status 3 (Error while "
           "decoding stream #0:1).";
    // clang-format on
}

void TestEncoderFront::soundThatStopsShortFails()
{
    QFETCH(QString, ending);
    QFETCH(QString, failure);

    // Kept apart from the output's folder, which has to be empty at the end.
    const QString standIn = freshFolder("stand-in");
    const QString ffmpeg = QDir(standIn).filePath("ffmpeg");
    // A last argument of pipe:1 marks the sound's run. Its other arguments are passed on with "-t
    // 1" put before pipe:1, since FFmpeg applies options to the output that follows them. The
    // space in "${@: -1}" is needed, as ":-" would mean a default value. Both endings stop the
    // shell, so exec is reached only by other calls, which go to the real FFmpeg unchanged.
    writeFile(ffmpeg, QStringLiteral("#!/bin/bash\n"
                                     "if [ \"${@: -1}\" = pipe:1 ]; then\n"
                                     "    '%1' \"${@:1:$#-1}\" -t 1 pipe:1\n"
                                     "    %2\n"
                                     "fi\n"
                                     "exec '%1' \"$@\"\n")
                          .arg(m_realFfmpeg, ending)
                          .toUtf8());
    // A newly written file is not executable, so this has to come before the front is run.
    QVERIFY(QFile::setPermissions(ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::link(m_ffprobe, QDir(standIn).filePath("ffprobe")));

    const QString folder = freshFolder("short-sound");
    const QString output = QDir(folder).filePath("output.avi");
    const FrontRun run = runFront(conversion(3, m_clip, output), environment("{front}", ffmpeg));
    QVERIFY2(run.err.contains(" pipe:1)"), run.err.constData());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lastLine(run.err), failure + " The unfinished " + output + " was removed.");
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// Creates a QCoreApplication without any user interface, so the tests need no display.
QTEST_GUILESS_MAIN(TestEncoderFront)
#include "tst_encoderfront.moc"
