// SPDX-License-Identifier: GPL-3.0-or-later
// What the console's view makes of a run's messages and progress, in a
// terminal and without one.

#include <QtTest>

#include <QTemporaryFile>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "console/ConsoleHeader.h"
#include "console/ConsoleView.h"
#include "encoder/EncoderReport.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

// What run writes to standard error, which is meanwhile a terminal 100
// columns wide that takes no title (TERM=dumb), or a file: output that is
// not a terminal. A terminal's lines are what it shows in the end: of a
// line written over in place (\r), its last text.
QByteArray errorOutputOf(const std::function<void()> &run, bool terminal)
{
    QTemporaryFile file;
    int master = -1;
    int target = -1;
    if (terminal) {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 24;
        if (openpty(&master, &target, nullptr, nullptr, &size) != 0)
            return "(no terminal for standard error)";
        fcntl(master, F_SETFL, O_NONBLOCK);
    } else {
        if (!file.open())
            return "(no file for standard error)";
        target = file.handle();
    }
    const QByteArray term = qgetenv("TERM");
    qputenv("TERM", "dumb");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(target, STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    qputenv("TERM", term);
    if (!terminal) {
        file.seek(0);
        return file.readAll();
    }
    // All of it is there to read: it is small, and the terminal stays open
    // until it is read.
    QByteArray written;
    char buffer[4096];
    for (ssize_t count; (count = read(master, buffer, sizeof(buffer))) > 0;)
        written.append(buffer, int(count));
    close(target);
    close(master);
    QByteArrayList lines = written.replace("\r\n", "\n").split('\n');
    for (QByteArray &line : lines)
        line = line.mid(line.lastIndexOf('\r') + 1).trimmed();
    return lines.join('\n');
}

}  // namespace

Q_DECLARE_METATYPE(RunState)

class TestConsoleView : public QObject
{
    Q_OBJECT

private slots:
    void viewOfARun_data();
    void viewOfARun();
};

void TestConsoleView::viewOfARun_data()
{
    // clang-format off
    QTest::addColumn<bool>("terminal");        // standard error is a terminal
    QTest::addColumn<bool>("conversion");      // the command writes a file
    QTest::addColumn<double>("duration");      // the source's; -1: not known
    QTest::addColumn<double>("rate");          // the picture's frames per second; -1: not known
    QTest::addColumn<QByteArray>("progress");  // FFmpeg's -progress output
    QTest::addColumn<QByteArray>("messages");  // FFmpeg's standard error
    QTest::addColumn<QString>("ending");       // done, failed or stopped
    QTest::addColumn<QString>("options");      // what the view adds to FFmpeg's command
    QTest::addColumn<QStringList>("lines");    // what the console shows

    const QString note =
        "Only FFmpeg's warnings and errors are shown; set VEXOR_FULL_REPORT=1 for its full report.";
    const QString ownOptions = "-nostats -loglevel level+info -progress pipe:9";
    const QByteArray sixLines =
        "[info] one\n[info] two\n[info] three\n[info] four\n[info] five\n[info] six\n";
    const QByteArray stopped = "frame=30\nout_time_us=1600000\nspeed=1x\nprogress=continue\n"
                               "frame=45\nout_time_us=2112000\nspeed=0.99x\nprogress=end\n";
    const auto bar = [](int filled) {
        return "[" + QString(filled, '#') + QString(40 - filled, '-') + "] ";
    };
    QTest::newRow("a conversion: its warnings, a line a tenth of the picture converted")
        << false << true << 20.0 << 30.0
        << QByteArray("frame=60\nout_time_us=3000000\nspeed=1.5x\nprogress=continue\n")
        << QByteArray("[info] Input #0, mov\n[warning] Past duration too large\n[info] Output #0\n")
        << "done" << ownOptions
        << QStringList{note, "Converted 10 %: 0:02 of 0:20, 1.0x, 0:18 left.",
                       "Past duration too large", "Converted 100 %: 0:20 of 0:20."};
    QTest::newRow("a failure none of whose errors was shown: FFmpeg's last lines")
        << false << true << 20.0 << 30.0 << QByteArray() << sixLines << "failed" << ownOptions
        << QStringList{note, "three", "four", "five", "six"};
    QTest::newRow("a failure whose error was shown: that error alone")
        << false << true << 20.0 << 30.0 << QByteArray()
        << QByteArray("[info] one\n[error] bad.avi: Invalid data\n[info] two\n") << "failed"
        << ownOptions << QStringList{note, "bad.avi: Invalid data"};
    QTest::newRow("a good end: none of FFmpeg's lines")
        << false << true << 20.0 << 30.0 << QByteArray() << sixLines << "done" << ownOptions
        << QStringList{note, "Converted 100 %: 0:20 of 0:20."};
    // ffmpeg -version, -i alone: FFmpeg's report is all there is to see.
    QTest::newRow("no conversion: FFmpeg's lines as they are")
        << false << false << -1.0 << -1.0 << QByteArray()
        << QByteArray("ffmpeg version 5.1\n[info] built with gcc\n") << "done"
        << "" << QStringList{"ffmpeg version 5.1", "[info] built with gcc"};
    QTest::newRow("no conversion, failed: FFmpeg's lines as they are, no more")
        << false << false << 20.0 << -1.0 << QByteArray() << sixLines << "failed"
        << "" << QString::fromLatin1(sixLines).trimmed().split('\n');
    // The last block tells what the output holds once FFmpeg has stopped.
    QTest::newRow("in a terminal, stopped: the line ends at FFmpeg's last block")
        << true << true << 20.0 << 30.0 << stopped << QByteArray() << "stopped" << ownOptions
        << QStringList{note, bar(2) + "  7 %  0:02 of 0:20  0.7x  0:26 left", ""};
    QTest::newRow("in a terminal, a good end: 100 %")
        << true << true << 20.0 << 30.0 << stopped << QByteArray() << "done" << ownOptions
        << QStringList{note, bar(40) + "100 %  0:20 of 0:20", ""};
    QTest::newRow("in a terminal, a warning: above the progress line")
        << true << true << 20.0 << 30.0
        << QByteArray(stopped).replace("progress=end", "progress=continue")
        << QByteArray("[warning] Past duration too large\n") << "failed" << ownOptions
        << QStringList{note, "Past duration too large",
                       bar(2) + "  7 %  0:02 of 0:20  0.7x  0:26 left", ""};
    // clang-format on
}

// The view as the front runs it: the run starts, FFmpeg writes its progress
// and its messages, ends, and the view concludes.
void TestConsoleView::viewOfARun()
{
    QFETCH(bool, terminal);
    QFETCH(bool, conversion);
    QFETCH(double, duration);
    QFETCH(double, rate);
    QFETCH(QByteArray, progress);
    QFETCH(QByteArray, messages);
    QFETCH(QString, ending);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);

    qunsetenv(FullReportVariable);
    QStringList added;
    const auto run = [&] {
        ConsoleView view(conversion, known(duration), false, known(rate));
        for (const std::string &option : view.encoderOptions("pipe:9"))
            added << QString::fromStdString(option);
        view.runStarting();
        // A line at a time, as the blocks come on the way.
        for (const QByteArray &line : progress.split('\n')) {
            const QByteArray piece = line + '\n';
            view.takeProgress(piece.constData(), std::size_t(piece.size()));
        }
        // FFmpeg's messages reach the view as the run's report cuts them.
        EncoderReport report;
        const EncoderReport::LineSink shown = [&view](const std::string &line,
                                                      const MessageLine &message, char end) {
            view.takeMessage(line, message, end);
        };
        report.take(messages.constData(), std::size_t(messages.size()), shown);
        report.finish(shown);
        view.runEnded(ending == "done");
        view.conclude(ending == "done"      ? RunState::Done
                      : ending == "stopped" ? RunState::Stopped
                                            : RunState::Failed);
    };
    const QByteArray written = errorOutputOf(run, terminal);
    QCOMPARE(added.join(' '), options);
    if (!terminal)
        QVERIFY2(written.endsWith('\n') && !written.contains('\r'), written.constData());
    QCOMPARE(QString::fromUtf8(written).chopped(terminal ? 0 : 1).split('\n'), lines);
}

QTEST_APPLESS_MAIN(TestConsoleView)
#include "tst_frontconsoleview.moc"
