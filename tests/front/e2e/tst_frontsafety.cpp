// SPDX-License-Identifier: GPL-3.0-or-later
// What the encoder front does with the user's files, through the real front
// and the real FFmpeg: the same file under another name, and every way a
// conversion can end, each with what output.avi holds afterwards.
#include <QtTest>

#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>
#include <utility>

#include <signal.h>
#include <sys/stat.h>

#include "EncoderProcesses.h"
#include "FrontFixture.h"
#include "PtyRun.h"
#include "Terminals.h"
#include "Watched.h"

namespace {

using namespace FrontFixture;

// The program's command for the front, preset 3, with options for the
// input put before it.
QStringList conversion(const QString &input, const QString &output,
                       const QStringList &inputOptions = {})
{
    return FrontFixture::conversion(3, input, output, inputOptions);
}

// How a run in a console ended, told as a quiet run's: status -1 when it
// had not ended in time.
Run finished(PtyRun &console, int timeoutMs = 60000)
{
    Run run;
    run.status = console.finish(timeoutMs);
    run.said = console.said();
    return run;
}

// The progress line on the way through the 20-s clip: its percent and its
// position in whole seconds, both of the picture converted.
const QRegularExpression ProgressLine("\\] +(\\d+) %  (\\d+):(\\d\\d) of 0:20  ");
// At least a second of the picture converted: 5 % of it, or more.
const QRegularExpression SecondConverted("\\] +([5-9]|[1-9]\\d) %  \\d+:\\d\\d of 0:20  ");

// The picture's frame rate the program's presets ask for.
constexpr double PictureRate = 30;

// The seconds of picture the last progress line shown tells, as the range
// its percent and its whole seconds leave; empty without one.
std::optional<std::pair<double, double>> lastShown(const QByteArray &said)
{
    auto matches = ProgressLine.globalMatch(QString::fromUtf8(said));
    QRegularExpressionMatch last;
    while (matches.hasNext())
        last = matches.next();
    if (!last.hasMatch())
        return std::nullopt;
    const double percent = last.captured(1).toInt();
    const double seconds = last.captured(2).toInt() * 60 + last.captured(3).toInt();
    return std::make_pair(qMax(percent / 100 * 20, seconds - 0.5),
                          qMin((percent + 1) / 100 * 20, seconds + 0.5));
}

}  // namespace

class TestFrontSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sameFileIsRefused_data();
    void sameFileIsRefused();
    void endings_data();
    void endings();
    void killedFrontTakesFfmpegAlong();
    void sources_data();
    void sources();
    void pipeSourceStops_data();
    void pipeSourceStops();

private:
    QString freshFolder(const QString &name);
    QString makeClip(const QString &name, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_shortClip;  // 2 s
    QString m_longClip;   // 20 s, read in real time where a run is to be stopped
    QString m_converted;  // a finished output.avi of an earlier run
};

// The rows that stop a run wait at most this long for the front to end
// after the stop; the long clip still has over 18 s to go by then.
constexpr int StopBoundMs = 10000;

// An existing output.avi has these permissions, not the usual 0644, so that
// a replaced file can be seen to keep them.
constexpr mode_t ExistingMode = 0640;

void TestFrontSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(front()), qPrintable(front()));
    m_shortClip =
        makeClip("short.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi",
                               "-i", "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac"});
    m_longClip =
        makeClip("long.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=20", "-f", "lavfi",
                              "-i", "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"});
    // The earlier output.avi is of another, shorter video, so that what
    // a run leaves can be told from it by its checksum and its length.
    const QString earlier = freshFolder("earlier");
    const QString oneSecond = makeClip(
        "one second.mp4", {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-c:v", "mpeg4"});
    const Run made = runQuietly(conversion(oneSecond, earlier + "/output.avi"), earlier);
    QVERIFY2(made.status == 0, made.said.constData());
    m_converted = m_dir.filePath("converted.avi");
    QVERIFY(QFile::copy(earlier + "/output.avi", m_converted));
}

QString TestFrontSafety::makeClip(const QString &name, const QStringList &arguments)
{
    const QString clip = m_dir.filePath(name);
    QByteArray said;
    if (!FrontFixture::makeClip(clip, arguments, &said))
        qFatal("cannot make %s: %s", qPrintable(name), said.constData());
    return clip;
}

QString TestFrontSafety::freshFolder(const QString &name)
{
    const QString folder = m_dir.filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void TestFrontSafety::sameFileIsRefused_data()
{
    // clang-format off
    QTest::addColumn<QString>("input");  // {w}: the work folder; output.avi is there
    QTest::addColumn<QString>("setUp");

    QTest::newRow("identical path") << "{w}/output.avi" << "";
    QTest::newRow("symlinked folder") << "{w}-link/output.avi" << "ln -s {w} {w}-link";
    QTest::newRow("hard link") << "{w}-other/hard.avi" << "mkdir {w}-other && ln {w}/output.avi {w}-other/hard.avi";
    QTest::newRow("symlink to the file") << "{w}-other/alias.avi" << "mkdir {w}-other && ln -s {w}/output.avi {w}-other/alias.avi";
    QTest::newRow(".. detour") << "{w}/sub/../output.avi" << "mkdir {w}/sub";
    QTest::newRow("trailing ./") << "{w}/./output.avi" << "";
    QTest::newRow("relative name") << "output.avi" << "";
    // clang-format on
}

// The user's yes is given up front (-y): without the check, FFmpeg would
// read the video while the front puts its conversion in the video's place.
void TestFrontSafety::sameFileIsRefused()
{
    QFETCH(QString, input);
    QFETCH(QString, setUp);

    const QString work = freshFolder("same");
    QDir(work + "-link").removeRecursively();
    QFile::remove(work + "-link");
    QDir(work + "-other").removeRecursively();
    QVERIFY(QFile::copy(m_converted, work + "/output.avi"));
    if (!setUp.isEmpty())
        QCOMPARE(QProcess::execute("/bin/sh", {"-c", QString(setUp).replace("{w}", work)}), 0);
    const QByteArray before = checksum(work + "/output.avi");

    const Run front = runQuietly(
        QStringList{"-y"} + conversion(input.replace("{w}", work), work + "/output.avi"), work);
    QCOMPARE(front.status, 1);
    QVERIFY2(lastLine(front.said)
                 .startsWith("The video to convert is " + QFile::encodeName(work)
                             + "/output.avi itself"),
             front.said.constData());
    QVERIFY2(!front.said.contains("Running:"), front.said.constData());
    QCOMPARE(checksum(work + "/output.avi"), before);
    QCOMPARE(entries(work).filter("output"), QStringList{"output.avi"});
}

void TestFrontSafety::endings_data()
{
    // clang-format off
    QTest::addColumn<bool>("existing");  // an output.avi from before
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("holds");  // old, new, partial, beside (old, the part in output-new.avi) or none
    QTest::addColumn<QString>("said");   // the last line, as a pattern
    QTest::addColumn<int>("status");

    const QString kept = " \\S+/output.avi was there before this run and is left in place\\.$";
    const QString written = "^Written \\S+/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), [1-3]\\.\\d s\\.$";
    const QString stopped = "^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output.avi holds the part converted so far\\.$";
    const QString removed = " The unfinished \\S+/output.avi was removed\\.$";
    const auto signalled = [](int signal) {
        return QString("^Failed: the conversion was stopped by signal %1 before it was finished\\.").arg(signal);
    };
    QTest::newRow("new, finished") << false << "finish" << "new" << written << 0;
    QTest::newRow("existing, yes, finished") << true << "yes" << "new" << written << 0;
    QTest::newRow("existing, no") << true << "no" << "old" << "^Not converted:" + kept << 1;
    // The question's default: an answer of nothing is a no.
    QTest::newRow("existing, Enter alone") << true << "Enter" << "old" << "^Not converted:" + kept << 1;
    // Nobody at the console, and a new output with an input that is no video:
    // tst_encoderfront and tst_frontfaults.
    // Refused from FFprobe's look before the question: nothing is asked.
    QTest::newRow("existing, bad input") << true << "bad input" << "old"
                                         << "^Not converted: \\S+/notes.avi is not a video: FFprobe finds no picture "
                                            "or sound in it\\. Nothing was written\\. Choose a video file, then "
                                            "convert again\\.$"
                                         << 1;
    QTest::newRow("new, SIGTERM") << false << "SIGTERM" << "none" << signalled(15) + removed << 143;
    QTest::newRow("existing, yes, SIGTERM") << true << "SIGTERM" << "old" << signalled(15) + kept << 143;
    // The console window closed mid-run: only the front is told, as when
    // its terminal hangs up; FFmpeg must stop and its partial go.
    // The front passes the hang-up on, and FFmpeg does not outlive it.
    const QString hungUp = signalled(1);
    QTest::newRow("new, SIGHUP") << false << "SIGHUP" << "none" << hungUp + removed << 129;
    // Every signal that ends the front leaves a last line.
    QTest::newRow("new, SIGUSR1") << false << "SIGUSR1" << "none" << signalled(SIGUSR1) + removed << 128 + SIGUSR1;
    QTest::newRow("existing, yes, SIGALRM") << true << "SIGALRM" << "old" << signalled(SIGALRM) + kept
                                            << 128 + SIGALRM;
    QTest::newRow("existing, yes, SIGHUP") << true << "SIGHUP" << "old" << hungUp + kept << 129;
    // The front's own last words are gone with it; the next conversion into
    // the folder clears its partial away and says how it went.
    QTest::newRow("new, SIGKILL of the front, then a conversion") << false << "SIGKILL" << "new" << written << 0;
    QTest::newRow("existing, yes, SIGKILL of the front, then a conversion") << true << "SIGKILL" << "old"
                                                                            << "^Not converted:" + kept << 1;
    QTest::newRow("new, Ctrl+C") << false << "Ctrl+C" << "partial" << stopped << 130;
    // A stop after the yes: the user agreed to a conversion in place of
    // their file, not to a part of one.
    const QString beside = "^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output-new.avi holds the part converted "
                           "so far\\." + kept;
    QTest::newRow("existing, yes, Ctrl+C in the console window") << true << "Ctrl+C window" << "beside"
                                                                 << beside << 130;
    // Pressed three times quickly: FFmpeg hears of one stop, and closes its file.
    QTest::newRow("new, Ctrl+C three times") << false << "Ctrl+C x3" << "partial" << stopped << 130;
    QTest::newRow("existing, yes, Ctrl+C three times") << true << "Ctrl+C x3" << "beside" << beside << 130;
    QTest::newRow("new, q") << false << "q" << "partial" << stopped << 0;
    QTest::newRow("existing, yes, q") << true << "q" << "beside" << beside << 0;
    // clang-format on
}

void TestFrontSafety::endings()
{
    QFETCH(bool, existing);
    QFETCH(QString, ending);
    QFETCH(QString, holds);
    QFETCH(QString, said);
    QFETCH(int, status);

    const QString work = freshFolder("ending");
    const QString output = work + "/output.avi";
    if (existing) {
        QVERIFY(QFile::copy(m_converted, output));
        QCOMPARE(chmod(QFile::encodeName(output).constData(), ExistingMode), 0);
    }
    const QByteArray before = checksum(output);

    const bool stopsMidway =
        QStringList{"SIGTERM", "SIGHUP",    "SIGUSR1",       "SIGALRM", "SIGKILL",
                    "Ctrl+C",  "Ctrl+C x3", "Ctrl+C window", "q"}
            .contains(ending);
    QString input = stopsMidway ? m_longClip : m_shortClip;
    if (ending == "bad input") {
        input = m_dir.filePath("notes.avi");
        QFile notes(input);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are notes, not a video\n");
    }
    const QStringList arguments =
        conversion(input, output, stopsMidway ? QStringList{"-re"} : QStringList{});

    Run front;
    QStringList command = QStringList{FrontFixture::front()} + arguments;
    if (ending == "Ctrl+C window") {
        // As the terminal runs it: the console's own script around the front.
        std::vector<std::string> encoder;
        for (const QString &argument : command)
            encoder.push_back(argument.toStdString());
        command.clear();
        const std::vector<std::string> whole = terminalArguments({"terminal", {}}, encoder);
        for (std::size_t index = 1; index < whole.size(); ++index)
            command << QString::fromStdString(whole[index]);
    }
    PtyRun console(command, work);
    // Only a conversion that may start asks.
    const bool asked = existing && ending != "bad input";
    if (asked) {
        QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
        QVERIFY(console.type(ending == "no" ? "n\n" : ending == "Enter" ? "\n" : "y\n"));
    }
    if (stopsMidway) {
        // A second of the picture converted, as the front's progress line
        // says; by then the output holds it.
        QVERIFY2(console.waitFor(SecondConverted), console.said().constData());
        std::vector<std::unique_ptr<Watched>> encoders;
        for (const int encoder : encodersWritingInto(work))
            encoders.push_back(std::make_unique<Watched>(encoder));
        QCOMPARE(encoders.size(), std::size_t(1));
        QVERIFY(encoders.front()->watching());
        // The front's FFmpegs: the picture's and the sound's, which holds no
        // file of the folder; both end with the front, whatever the stop.
        std::vector<std::unique_ptr<Watched>> children;
        if (ending != "Ctrl+C window") {
            for (const int child : childrenOf(console.pid()))
                children.push_back(std::make_unique<Watched>(child));
            QCOMPARE(children.size(), std::size_t(2));
        }
        const auto noneLeft = qScopeGuard([&] {
            for (const auto &encoder : encoders)
                encoder->kill();
            for (const auto &child : children)
                child->kill();
        });
        if (ending == "Ctrl+C" || ending == "Ctrl+C window")
            QVERIFY(console.type("\x03"));
        else if (ending == "Ctrl+C x3")
            QVERIFY(console.type("\x03\x03\x03"));
        else if (ending == "q")
            QVERIFY(console.type("q"));
        else {
            const QMap<QString, int> byName{{"SIGTERM", SIGTERM},
                                            {"SIGHUP", SIGHUP},
                                            {"SIGUSR1", SIGUSR1},
                                            {"SIGALRM", SIGALRM},
                                            {"SIGKILL", SIGKILL}};
            const int signal = byName.value(ending);
            QCOMPARE(::kill(console.pid(), signal), 0);
        }
        if (ending == "SIGKILL") {
            front = finished(console, 2000);
            QCOMPARE(front.status, 128 + SIGKILL);
            // FFmpeg follows the front within moments, never writing on.
            for (const auto &encoder : encoders)
                QVERIFY(encoder->ends(5000));
            QCOMPARE(checksum(output), before);
            front = runQuietly(conversion(m_shortClip, output), work);
        } else if (ending == "Ctrl+C window") {
            QVERIFY2(console.waitFor(CloseConsolePrompt, StopBoundMs), console.said().constData());
            QVERIFY(console.type("\n"));
            front = finished(console);
        } else {
            front = finished(console, StopBoundMs);
            QVERIFY2(front.status != -1, "the front was still running long after the stop");
        }
        for (const auto &child : children)
            QVERIFY(child->ends(5000));
    } else {
        front = finished(console);
    }

    const QByteArray last = ending == "Ctrl+C window"
                                ? front.said.left(front.said.lastIndexOf(CloseConsolePrompt))
                                : front.said;
    qInfo("%s: output.avi %s -> %s; status %d; last line: %s", QTest::currentDataTag(),
          before.constData(), checksum(output).constData(), front.status,
          lastLine(last).constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(lastLine(last))).hasMatch(),
             front.said.constData());
    QCOMPARE(front.status, status);
    // Only the front asks; FFmpeg never finds a file of the user's to ask
    // about. (After SIGKILL, what was said is the next conversion's.)
    QCOMPARE(front.said.count("Overwrite?"), asked && ending != "SIGKILL" ? 1 : 0);

    const QString video = probe(holds == "beside" ? work + "/output-new.avi" : output, "v:0",
                                "stream=codec_name,duration");
    if (holds == "old" || holds == "beside")
        QCOMPARE(checksum(output), before);
    if (holds == "old") {
        QCOMPARE(checksum(output), before);
    } else if (holds == "none") {
        QVERIFY(!QFileInfo::exists(output));
    } else {
        QVERIFY2(video.startsWith("mpeg4,"), qPrintable(video));
        const double seconds = video.section(',', 1).toDouble();
        if (holds == "new")
            QVERIFY2(qAbs(seconds - 2.0) < 0.2, qPrintable(video));
        else
            QVERIFY2(seconds > 0.3 && seconds < 15, qPrintable(video));
    }
    // What the progress said last is what the part kept holds, give or take
    // a frame (FFmpeg's last count may miss the last frame written) and the
    // last line's rounding to a hundredth.
    const QRegularExpressionMatch stoppedAfter =
        QRegularExpression("^Stopped after (\\d+\\.\\d\\d) s;")
            .match(QString::fromUtf8(lastLine(last)));
    if (stoppedAfter.hasMatch()) {
        const auto shown = lastShown(last);
        QVERIFY2(shown, last.constData());
        const double after = stoppedAfter.captured(1).toDouble();
        const double slack = 1 / PictureRate + 0.005;
        qInfo("the progress last showed %.2f-%.2f s, the last line says %.2f s", shown->first,
              shown->second, after);
        QVERIFY2(after > shown->first - slack && after < shown->second + slack,
                 lastLine(last).constData());
    }
    // What replaced the user's file keeps its permissions, as an edited
    // file does.
    struct stat info
    {
    };
    if (existing && holds != "none" && stat(QFile::encodeName(output).constData(), &info) == 0)
        QCOMPARE(info.st_mode & 07777, ExistingMode);
    const QStringList left = holds == "none"     ? QStringList{}
                             : holds == "beside" ? QStringList{"output-new.avi", "output.avi"}
                                                 : QStringList{"output.avi"};
    QCOMPARE(entries(work), left);
}

// FFmpeg holds the folder lock for as long as it runs, also after the front
// is gone: a second conversion waits for it, and is not written over by it.
// FFmpeg is held stopped while the front is killed, so that it is certainly
// still there when the second conversion starts.
void TestFrontSafety::killedFrontTakesFfmpegAlong()
{
    const QString work = freshFolder("killed");
    const QString output = work + "/output.avi";
    QProcess first;
    first.setWorkingDirectory(work);
    first.setStandardInputFile(QProcess::nullDevice());
    // Quiet, so that FFmpeg is not ended merely by writing to a front
    // that is gone.
    first.start(front(), QStringList{"-nostats", "-loglevel", "error"}
                             + conversion(m_longClip, output, {"-re"}));
    // Well under way: its partial has more than a header in it.
    const auto written = [&] {
        const QList<int> writing = encodersWritingInto(work);
        return writing.size() == 1 && bytesWrittenInto(writing.front(), work) > 16384;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 20000);
    const QList<int> encoders = encodersWritingInto(work);
    QCOMPARE(encoders.size(), 1);
    const Watched encoder(encoders.front());
    QVERIFY(encoder.watching());
    const auto noneLeft = qScopeGuard([&] { encoder.kill(); });
    QCOMPARE(::kill(encoders.front(), SIGSTOP), 0);
    first.kill();
    QVERIFY(first.waitForFinished());

    QProcess second;
    second.setWorkingDirectory(work);
    second.setStandardInputFile(QProcess::nullDevice());
    second.start(front(), conversion(m_shortClip, output));
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (said += second.readAllStandardError()).contains("waiting for it to finish"),
        said.constData(), 20000);
    QCOMPARE(::kill(encoders.front(), SIGCONT), 0);  // it finds the front gone, and ends
    // An orphan would go on for the rest of the 20 s, keeping the lock.
    QVERIFY(second.waitForFinished(15000));
    said += second.readAllStandardError();
    QVERIFY2(second.exitCode() == 0, said.constData());
    QVERIFY(encoder.ends(5000));

    QCOMPARE(probe(output, "v:0", "stream=codec_name,duration").left(9), QString("mpeg4,2.0"));
    QCOMPARE(entries(work), QStringList{"output.avi"});
}

void TestFrontSafety::sources_data()
{
    // clang-format off
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("written");

    QTest::newRow("none chosen") << "" << "^No video was chosen: press Open Video, pick the video to convert" << 1 << false;
    QTest::newRow("audio only") << "audio" << ", but it holds no video: the source has no picture, only sound\\.$" << 0 << true;
    QTest::newRow("truncated download") << "truncated"
                                        << "^Written \\S+: \\d+(\\.\\d)? (bytes|kB|MB), [0-4]\\.\\d\\d? s, but the source is 4\\.0 s long: the "
                                           "source is damaged or cut short, and only part of it was converted\\.$"
                                        << 0 << true;
    QTest::newRow("normal clip") << "normal" << "^Written \\S+/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\.$" << 0 << true;
    // clang-format on
}

void TestFrontSafety::sources()
{
    QFETCH(QString, source);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(bool, written);

    QString input;
    if (source == "audio") {
        input = makeClip("tone.mp3", {"-f", "lavfi", "-i", "sine=f=440:d=2"});
    } else if (source == "truncated") {
        // The length is stated at the start of the file; a download cut
        // short keeps it.
        input = makeClip("whole.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-c:v",
                                       "mpeg4", "-g", "5", "-movflags", "+faststart"});
        QFile file(input);
        QVERIFY(file.resize(file.size() * 4 / 10));
    } else if (source == "normal") {
        input = m_shortClip;
    }
    const QString work = freshFolder("source");
    const Run front = runQuietly(conversion(input, work + "/output.avi"), work);
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), front.status,
          lastLine(front.said).constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(lastLine(front.said))).hasMatch(),
             front.said.constData());
    QCOMPARE(front.status, status);
    QCOMPARE(entries(work), written ? QStringList{"output.avi"} : QStringList{});
}

// A named pipe as the source, which FFprobe does not read first: a stream
// that keeps coming stops on q and Ctrl+C like any file, and keeps what
// was converted; a pipe that says nothing keeps FFmpeg waiting, and the
// front ends it a while after the stop, saying so.
void TestFrontSafety::pipeSourceStops_data()
{
    // clang-format off
    QTest::addColumn<bool>("streaming");  // a writer sends the long clip in real time; else it holds the pipe silent
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");

    const QString stopped = "^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output.avi holds the part converted so far\\.$";
    QTest::newRow("stream, q") << true << QByteArray("q") << stopped << 0;
    QTest::newRow("stream, Ctrl+C") << true << QByteArray("\x03") << stopped << 130;
    QTest::newRow("stream, Ctrl+C three times") << true << QByteArray("\x03\x03\x03") << stopped << 130;
    QTest::newRow("silent, Ctrl+C")
        << false << QByteArray("\x03")
        << "^Stopped, but FFmpeg did not finish within 8 seconds of the stop, so the front ended it; nothing it "
           "wrote is kept\\.$"
        << 130;
    // clang-format on
}

void TestFrontSafety::pipeSourceStops()
{
    QFETCH(bool, streaming);
    QFETCH(QByteArray, keys);
    QFETCH(QString, said);
    QFETCH(int, status);

    const QString work = freshFolder("pipe-work");
    const QString source = freshFolder("pipe-source") + "/clip.ts";
    QCOMPARE(mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    QProcess writer;
    if (streaming)
        writer.start(installed("ffmpeg"),
                     {"-nostdin", "-v", "error", "-re", "-i", m_longClip, "-c:v", "mpeg2video",
                      "-c:a", "mp2", "-f", "mpegts", "-y", source});
    else
        writer.start("sh", {"-c", "exec sleep 60 > \"$0\"", source});
    QVERIFY(writer.waitForStarted());
    const auto writerEnds = qScopeGuard([&] {
        writer.kill();
        writer.waitForFinished();
    });

    PtyRun console(QStringList{FrontFixture::front()} + conversion(source, work + "/output.avi"),
                   work);
    if (streaming) {
        // A second converted, as the progress of a source of unknown length says.
        QVERIFY2(console.waitFor(QRegularExpression("\\b0:0[1-9] converted")),
                 console.said().constData());
    } else {
        // FFmpeg has the silent pipe open, and waits on it.
        QElapsedTimer waited;
        waited.start();
        while (encodersWritingInto(QFileInfo(source).path()).isEmpty()) {
            QVERIFY2(waited.elapsed() < 20000, console.said().constData());
            QVERIFY(!console.waitFor("never said", 100));
        }
    }
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(console.type(keys));
    const Run front = finished(console, StopBoundMs + 8000);
    qInfo("%s: status %d after %lld ms; last line: %s", QTest::currentDataTag(), front.status,
          stopping.elapsed(), lastLine(front.said).constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(lastLine(front.said))).hasMatch(),
             front.said.constData());
    QCOMPARE(front.status, status);
    QVERIFY(encodersWritingInto(QFileInfo(source).path()).isEmpty());
    if (streaming) {
        const QString video = probe(work + "/output.avi", "v:0", "stream=codec_name");
        QCOMPARE(video, QString("mpeg4"));
        QCOMPARE(entries(work), QStringList{"output.avi"});
    } else {
        QCOMPARE(entries(work), QStringList{});
    }
}

QTEST_GUILESS_MAIN(TestFrontSafety)
#include "tst_frontsafety.moc"
