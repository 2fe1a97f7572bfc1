// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees in the console during a conversion, through the real
// front and the real FFmpeg in a pseudo-terminal: the header with the
// source's facts, the progress line and the window's title on the way, FFmpeg's
// errors, and the last line, for every way a run ends. The same rows with
// the front's messages going to a pipe get plain lines, without carriage
// returns or escape sequences; the keyboard stays the terminal's. The clips
// are read faster than real time, but slowly enough to see the way.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/mount.h>

#include "PtyRun.h"
#include "QualityPresets.h"

namespace {

constexpr const char *Front = ENCODER_FRONT;

// How much faster than real time FFmpeg reads the clips.
constexpr const char *ReadRate = "4";

QByteArray lastLine(const QByteArray &text)
{
    return text.trimmed().split('\n').last().trimmed();
}

// Every match of pattern's first group, in order.
QStringList allOf(const QByteArray &text, const char *pattern)
{
    QStringList found;
    auto matches = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (matches.hasNext())
        found << matches.next().captured(1);
    return found;
}

bool risesTo(const QStringList &percents, int highest)
{
    int previous = -1;
    for (const QString &percent : percents) {
        if (percent.toInt() < previous || percent.toInt() > highest)
            return false;
        previous = percent.toInt();
    }
    return true;
}

}  // namespace

class TestFrontConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void endings_data();
    void endings();

private:
    QString makeClip(const QString &name, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_tmpfs;  // a small file system that fills up, when one could be mounted
};

void TestFrontConsole::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(Front), Front);
    makeClip("three.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-f", "lavfi", "-i",
                           "sine=f=440:d=3", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "2"});
    makeClip("long.mp4", {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=20", "-f", "lavfi", "-i",
                          "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"});
    // A bare MPEG-4 stream tells no length.
    makeClip("bare.m4v",
             {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-c:v", "mpeg4", "-f", "m4v"});
    QFile notes(m_dir.filePath("notes.avi"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("these are notes, not a video\n");

    // A 256 KiB tmpfs fills at once; mounting it needs root.
    const QString tmpfs = m_dir.filePath("tmpfs");
    QDir().mkpath(tmpfs);
    if (mount("tmpfs", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, "size=256k") == 0)
        m_tmpfs = tmpfs;
}

void TestFrontConsole::cleanupTestCase()
{
    if (!m_tmpfs.isEmpty())
        umount2(QFile::encodeName(m_tmpfs).constData(), MNT_DETACH);
}

QString TestFrontConsole::makeClip(const QString &name, const QStringList &arguments)
{
    const QString clip = m_dir.filePath(name);
    QProcess make;
    make.start("ffmpeg",
               QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{clip});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        qFatal("cannot make %s: %s", qPrintable(name), make.readAllStandardError().constData());
    return clip;
}

void TestFrontConsole::endings_data()
{
    // clang-format off
    QTest::addColumn<bool>("pipe");        // the front's messages to a pipe
    QTest::addColumn<QString>("source");   // in the test's folder
    QTest::addColumn<QString>("action");   // "", "Ctrl+C", "q" or "disk full"
    QTest::addColumn<QString>("facts");    // the header's line about the source
    QTest::addColumn<QString>("shown");    // a line FFmpeg's messages must show, or ""
    QTest::addColumn<int>("highest");      // the highest percent shown; -1: none, the length is unknown
    QTest::addColumn<QString>("title");    // the last title
    QTest::addColumn<QString>("last");     // the last line, as a pattern
    QTest::addColumn<int>("status");

    const QString three = "0:03 long, 160x120 MPEG-4 video, stereo AAC sound";
    const QString twenty = "0:20 long, 320x240 MPEG-4 video, mono AAC sound";
    const QString written = "^Written \\S+/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), [34]\\.\\d s\\.$";
    const QString stopped = "^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output.avi holds the part converted so far\\.$";
    for (const bool pipe : {false, true}) {
        const char *to = pipe ? ", through a pipe" : ", in a terminal";
        QTest::newRow(QByteArray("good end") + to) << pipe << "three.mp4" << "" << three << "" << 100 << "Done"
                                                    << written << 0;
        QTest::newRow(QByteArray("failure") + to)
            << pipe << "notes.avi" << "" << "" << "notes.avi: Invalid data found when processing input" << -1
            << "Failed" << "^Failed: FFmpeg exited with status 1\\.$" << 1;
        QTest::newRow(QByteArray("Ctrl+C") + to) << pipe << "long.mp4" << "Ctrl+C" << twenty << "" << 99
                                                  << "Stopped" << stopped << 130;
        QTest::newRow(QByteArray("q") + to) << pipe << "long.mp4" << "q" << twenty << "" << 99 << "Stopped" << stopped
                                             << 0;
        QTest::newRow(QByteArray("disk full") + to)
            << pipe << "long.mp4" << "disk full" << twenty << "No space left on device" << 99 << "Failed"
            << "^Failed: the disk is full, and the new video could not be written whole\\. The unfinished "
               "\\S+/output.avi was removed\\. Free some space on the disk, or choose a folder on another disk, and "
               "convert again\\.$"
            << 1;
        QTest::newRow(QByteArray("no duration") + to)
            << pipe << "bare.m4v" << "" << "length unknown, 160x120 MPEG-4 video, no sound" << "" << -1 << "Done"
            << "^Written \\S+/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), [34]\\.\\d s\\.$" << 0;
    }
    // clang-format on
}

void TestFrontConsole::endings()
{
    QFETCH(bool, pipe);
    QFETCH(QString, source);
    QFETCH(QString, action);
    QFETCH(QString, facts);
    QFETCH(QString, shown);
    QFETCH(int, highest);
    QFETCH(QString, title);
    QFETCH(QString, last);
    QFETCH(int, status);

    QString work = m_dir.filePath("work");
    if (action == "disk full") {
        if (m_tmpfs.isEmpty())
            QSKIP("a full disk is a 256 KiB tmpfs, and mounting one needs root with CAP_SYS_ADMIN");
        work = m_tmpfs;
    }
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString input = m_dir.filePath(source);
    // Read at four times real speed: fast, yet slowly enough that FFmpeg's
    // progress, which comes every half second, is seen on the way (a 3-s
    // clip takes 0.75 s).
    // A file that is no video is refused before FFmpeg starts, unless its
    // format is given: then FFmpeg fails on it, and says why.
    const QStringList format = source == "notes.avi" ? QStringList{"-f", "avi"} : QStringList{};
    const QStringList arguments =
        QStringList{"-readrate", ReadRate} + format + QStringList{"-i", input}
        + QString::fromStdString(qualityPreset(3).options).split(' ', Qt::SkipEmptyParts)
        + QStringList{work + "/output.avi"};

    PtyRun front(QStringList{Front} + arguments, work,
                 pipe ? PtyRun::Errors::ToPipe : PtyRun::Errors::ToTerminal);
    if (action == "Ctrl+C" || action == "q") {
        // Stopped on the way, past a fifth, with a progress shown before: at
        // four times real speed a progress every half second is 10 % apart,
        // and where the tens fall depends on when FFmpeg's started.
        const QString percent = pipe ? "\nConverted %1 %: " : "\\] +%1 %  ";
        QVERIFY2(front.waitFor(QRegularExpression(percent.arg("\\d+") + "[\\s\\S]*"
                                                  + percent.arg("[2-9]\\d"))),
                 front.said().constData());
        QVERIFY(front.type(action == "q" ? "q" : "\x03"));
    }
    QCOMPARE(front.finish(), status);
    const QByteArray said = front.said();
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), status,
          lastLine(said).constData());

    // The header: the source and its facts, the target and its rates.
    QVERIFY2(said.contains("Source: " + QFile::encodeName(input) + "\n"), said.constData());
    if (!facts.isEmpty())
        QVERIFY2(said.contains("\n        " + facts.toUtf8() + "\n"), said.constData());
    QVERIFY2(said.contains("Target: " + QFile::encodeName(work)
                           + "/output.avi\n"
                             "        320x240 at 30 fps, Xvid video at 150 kb/s,\n"
                             "        MP3 sound at 128 kb/s, 48000 Hz\n"),
             said.constData());
    QVERIFY2(said.contains("set VEXOR_FULL_REPORT=1 for its full report"), said.constData());
    // FFmpeg's own report is not shown, its errors are.
    QVERIFY2(!said.contains("Stream mapping:") && !said.contains("frame="), said.constData());
    if (!shown.isEmpty())
        QVERIFY2(said.contains(shown.toUtf8()), said.constData());

    const QByteArray shownLast = lastLine(said);
    QVERIFY2(QRegularExpression(last).match(QString::fromUtf8(shownLast)).hasMatch(),
             said.constData());

    const QStringList percents =
        pipe ? allOf(said, "\nConverted (\\d+) %: ") : allOf(said, "\\] +(\\d+) %  ");
    qInfo("%s: percents shown: %s", QTest::currentDataTag(), qPrintable(percents.join(' ')));
    const QStringList titles = allOf(said, "\x1b\\]0;([^\x07]*)\x07");
    if (pipe) {
        QVERIFY2(!said.contains('\r') && !said.contains('\x1b'), said.constData());
        QVERIFY(titles.isEmpty());
    } else {
        QVERIFY2(!titles.isEmpty(), said.constData());
        QCOMPARE(titles.last(), title + " \u2013 Vexor Video Converter");
        // The title is set before the last line, never on it.
        QVERIFY(!shownLast.contains('\x1b'));
        const QStringList titlePercents = allOf(said, "\x1b\\]0;(\\d+) %");
        QVERIFY2(risesTo(titlePercents, 99), qPrintable(titlePercents.join(' ')));
    }
    if (highest < 0) {
        QVERIFY2(percents.isEmpty(), qPrintable(percents.join(' ')));
    } else {
        QVERIFY2(!percents.isEmpty() && risesTo(percents, highest), qPrintable(percents.join(' ')));
        QCOMPARE(percents.last() == "100", highest == 100);
        QVERIFY2(percents.size() >= 2, qPrintable(percents.join(' ')));
    }
    if (source == "bare.m4v")
        QVERIFY2(said.contains(pipe ? "\nConverted 0:03 of video.\n" : " converted  "),
                 said.constData());
}

QTEST_GUILESS_MAIN(TestFrontConsole)
#include "tst_frontconsole.moc"
