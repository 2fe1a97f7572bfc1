// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of a run that the front takes before and after FFmpeg, from
// their inputs alone: what FFmpeg is told, whether the fallback encoder is
// worth a try, how a run stopped and what the title says of it.
#include <QtTest>

#include "run/EncoderCommand.h"
#include "run/RunOutcome.h"

// Checks the functions that build FFmpeg's arguments and those that judge how a run ended, without
// starting a process. Qt Test calls a _data slot first, then the slot of the same name once for
// each row it made, and QFETCH takes the row's columns by name. The helpers in the unnamed
// namespace build RunResult values for the ways a run can end, and the tables feed these to
// stopOf(), factsOfRun() and fallbackMayHelp(). The types declared here as metatypes can then
// serve as column types in those tables.
Q_DECLARE_METATYPE(RunResult)
Q_DECLARE_METATYPE(RunStop)
Q_DECLARE_METATYPE(RunState)

namespace {

// Results are compared as QStringList because QCOMPARE then reports the first index that differs,
// which it cannot do for a vector of std::string.
QStringList toQt(const std::vector<std::string> &words)
{
    QStringList list;
    for (const std::string &word : words)
        list << QString::fromStdString(word);
    return list;
}

std::vector<std::string> fromQt(const QStringList &list)
{
    std::vector<std::string> words;
    for (const QString &word : list)
        words.push_back(word.toStdString());
    return words;
}

// Fields not set here keep their defaults, so exited(0) is a plain success and exited(1) a plain
// failure, with no key, signal or write error involved.
RunResult exited(int status)
{
    RunResult result;
    result.ending = RunResult::Exited;
    result.status = status;
    return result;
}

// The status field holds the signal here, not an exit code; the ending tells which of the two it
// is.
RunResult killed(int signal)
{
    RunResult result;
    result.ending = RunResult::Killed;
    result.status = signal;
    return result;
}

// The ending is left at its default, which stopOf() is expected to read as NotStarted. A new
// default in RunResult would break the rows that use this.
RunResult notStarted()
{
    RunResult result;
    result.problem = "Permission denied";
    return result;
}

// The key and the exit status are set apart, because q followed by a failing exit has to be told
// from a clean stop.
RunResult keyQ(int status)
{
    RunResult result = exited(status);
    result.report.stoppedByKey = true;
    return result;
}

// The two flags are easy to swap: byUser says who stopped the run, closedOnSignal whether FFmpeg
// still closed its file. A stopSignal of 0 means that no signal is known.
RunResult interrupted(int status, bool byUser, bool closedOnSignal, int stopSignal = 0)
{
    RunResult result = exited(status);
    result.interrupted = true;
    result.interruptedByUser = byUser;
    result.report.closedOnSignal = closedOnSignal;
    result.stopSignal = stopSignal;
    return result;
}

// FFmpeg said its output could not be written or closed.
RunResult writeFailed(RunResult result, bool diskFull)
{
    // The result came in by value, so this marks a copy, and a call can wrap another builder, as
    // in writeFailed(exited(0), true).
    result.report.writeFailed = true;
    result.report.diskFull = diskFull;
    return result;
}

}  // namespace

// The class sits in a .cpp file, so the .moc include at the end is needed: without it the code
// that Q_OBJECT asks for is missing and the test does not link.
class TestFrontRunPlan : public QObject
{
    Q_OBJECT

private slots:
    void ffmpegArguments_data();
    void ffmpegArguments();
    void stop_data();
    void stop();
    void fallback_data();
    void fallback();
    void state_data();
    void state();
    void texts();
};

void TestFrontRunPlan::ffmpegArguments_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    // An empty string means there is no partial file, and the arguments then have to come back
    // unchanged.
    QTest::addColumn<QString>("partial");
    // False means the partial's name does not show the container, so FFmpeg has to be told with
    // -f.
    QTest::addColumn<bool>("nameTellsFormat");
    QTest::addColumn<QStringList>("expected");

    const QStringList in{"-i", "in.mov"};
    QTest::newRow("no partial") << in + QStringList{"out.avi"} << "" << false << in + QStringList{"out.avi"};
    // A path such as /proc/self/fd/5 has no extension, so the format comes from the name it
    // replaces: out.avi gives -f avi. The -y in front lets FFmpeg write to a file that already
    // exists.
    QTest::newRow("open file, format from the name")
        << in + QStringList{"out.avi"} << "/proc/self/fd/5" << false
        << QStringList{"-y"} + in + QStringList{"-f", "avi", "/proc/self/fd/5"};
    // A -f that was given wins over the extension: mp4 stays although the output is called
    // out.avi, and no second -f is added.
    QTest::newRow("open file, -f given")
        << in + QStringList{"-f", "mp4", "out.avi"} << "/proc/self/fd/5" << false
        << QStringList{"-y"} + in + QStringList{"-f", "mp4", "/proc/self/fd/5"};
    // A -n left in would make FFmpeg refuse a partial that already exists. Both -n and the later
    // -y go, and one -y is put in front.
    QTest::newRow("named partial, -n and -y dropped")
        << QStringList{"-n"} + in + QStringList{"-y", "out.avi"} << "out.part-1.avi" << true
        << QStringList{"-y"} + in + QStringList{"out.part-1.avi"};
    // The last word is -y and not the output, so nothing is replaced: the list comes back as it
    // was, without even a -y in front.
    QTest::newRow("output not last") << in + QStringList{"out.avi", "-y"} << "out.part-1.avi" << true
                                     << in + QStringList{"out.avi", "-y"};
    // An empty list has no last word to look at and must come back empty.
    QTest::newRow("nothing given") << QStringList{} << "out.part-1.avi" << true << QStringList{};
    // clang-format on
}

void TestFrontRunPlan::ffmpegArguments()
{
    // The type named in QFETCH has to be the one given to addColumn for that name; a mismatch
    // compiles but aborts the test when it runs.
    QFETCH(QStringList, arguments);
    QFETCH(QString, partial);
    QFETCH(bool, nameTellsFormat);
    QFETCH(QStringList, expected);

    // The output is out.avi in every row.
    QCOMPARE(toQt(argumentsForFfmpeg(fromQt(arguments), "out.avi", partial.toStdString(),
                                     nameTellsFormat)),
             expected);
}

void TestFrontRunPlan::stop_data()
{
    // clang-format off
    QTest::addColumn<RunResult>("result");
    QTest::addColumn<RunStop>("stop");
    // What the number means depends on the stop: an exit code, the signal that killed FFmpeg, or
    // the signal that asked it to stop.
    QTest::addColumn<int>("status");

    QTest::newRow("finished") << exited(0) << RunStop::Finished << 0;
    QTest::newRow("failed") << exited(1) << RunStop::Failed << 1;
    QTest::newRow("killed") << killed(9) << RunStop::Killed << 9;
    QTest::newRow("not started") << notStarted() << RunStop::NotStarted << 0;
    QTest::newRow("q") << keyQ(0) << RunStop::StoppedByUser << 0;
    // The key alone does not make it a stop by the user: with exit status 1 the failure wins.
    QTest::newRow("q, then a failure") << keyQ(1) << RunStop::Failed << 1;
    // The status expected is the signal, 2, and not FFmpeg's own exit code 255.
    QTest::newRow("Ctrl+C, file closed") << interrupted(255, true, true, 2) << RunStop::StoppedByUser << 2;
    // This differs from the row above in one flag. With the file not closed, even the user's own
    // Ctrl+C counts as a stop from outside.
    QTest::newRow("Ctrl+C, file not closed") << interrupted(255, true, false, 2) << RunStop::StoppedFromOutside
                                             << 2;
    QTest::newRow("SIGTERM") << interrupted(255, false, true, 15) << RunStop::StoppedFromOutside << 15;
    // Exit status 0 is not enough for Finished once the run was interrupted. No signal was passed
    // in, so the status stays 0.
    QTest::newRow("closed window, clean exit (Windows)") << interrupted(0, false, false) << RunStop::Failed << 0;
    // FFmpeg 5.1 exits with 0 after "Error writing trailer ...: No space left on device".
    QTest::newRow("trailer not written, exit 0") << writeFailed(exited(0), true) << RunStop::Failed << 0;
    // A write error alone makes the run a failure; the disk need not be full.
    QTest::newRow("file not closed, exit 0") << writeFailed(exited(0), false) << RunStop::Failed << 0;
    QTest::newRow("a packet not written") << writeFailed(exited(1), true) << RunStop::Failed << 1;
    // clang-format on
}

void TestFrontRunPlan::stop()
{
    QFETCH(RunResult, result);
    QFETCH(RunStop, stop);
    QFETCH(int, status);

    // The stop is asked for twice, directly and through factsOfRun(), so the two cannot drift
    // apart.
    QCOMPARE(stopOf(result), stop);
    const RunFacts facts = factsOfRun(result);
    QCOMPARE(facts.stop, stop);
    QCOMPARE(facts.status, status);
    QCOMPARE(QString::fromStdString(facts.problem), QString::fromStdString(result.problem));
    QCOMPARE(facts.writeFailed, result.report.writeFailed);
    QCOMPARE(facts.diskFull, result.report.diskFull);
}

void TestFrontRunPlan::fallback_data()
{
    // clang-format off
    QTest::addColumn<RunResult>("result");
    QTest::addColumn<bool>("xvid");
    QTest::addColumn<bool>("mayHelp");

    QTest::newRow("failed, Xvid") << exited(1) << true << true;
    // A run that could not start is worth a second try just like one that failed.
    QTest::newRow("not started, Xvid") << notStarted() << true << true;
    QTest::newRow("failed, no Xvid") << exited(1) << false << false;
    // In this row and the next the last input is true as well, so it is how the run ended that
    // rules out the second try.
    QTest::newRow("finished") << exited(0) << true << false;
    QTest::newRow("stopped") << interrupted(255, true, true, 2) << true << false;
    // clang-format on
}

void TestFrontRunPlan::fallback()
{
    QFETCH(RunResult, result);
    QFETCH(bool, xvid);
    QFETCH(bool, mayHelp);

    QCOMPARE(fallbackMayHelp(result, xvid), mayHelp);
}

void TestFrontRunPlan::state_data()
{
    // clang-format off
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<RunState>("state");

    QTest::newRow("finished") << int(RunStop::Finished) << 0 << RunState::Done;
    // The exit status can overrule the stop: FFmpeg finished, but a status of 1 still makes the
    // state Failed.
    QTest::newRow("finished, not put in place") << int(RunStop::Finished) << 1 << RunState::Failed;
    // 130 is 128 plus signal 2, the shell's convention. Although it is not zero, a stop by the
    // user must not show as Failed.
    QTest::newRow("stopped by the user") << int(RunStop::StoppedByUser) << 130 << RunState::Stopped;
    QTest::newRow("failed") << int(RunStop::Failed) << 1 << RunState::Failed;
    QTest::newRow("stopped from outside") << int(RunStop::StoppedFromOutside) << 143 << RunState::Failed;
    // clang-format on
}

void TestFrontRunPlan::state()
{
    QFETCH(int, stop);
    QFETCH(int, exitStatus);
    QFETCH(RunState, state);

    RunFacts facts;
    facts.stop = RunStop(stop);
    // The Ending is filled by position, first its line and then its exit status, so reordering
    // those fields would break this call.
    QCOMPARE(stateOf(facts, Ending{"", exitStatus}), state);
}

void TestFrontRunPlan::texts()
{
    // Both systems quote a space the same way.
    QCOMPARE(QString::fromStdString(shownCommand("/usr/bin/ffmpeg", {"-i", "a b.mov", "out.avi"})),
             QString("/usr/bin/ffmpeg -i \"a b.mov\" out.avi"));
    QCOMPARE(QString::fromStdString(fallbackLine("libxvid", "mpeg4")),
             QString("This FFmpeg has no working libxvid encoder; running again with mpeg4."));
    // The command encodes a tenth of a second of generated 64x64 colour into the null muxer, so it
    // needs no input file and leaves no output. The encoder's name goes in after -vcodec.
    QCOMPARE(toQt(encoderCheckArguments("mpeg4")),
             (QStringList{"-hide_banner", "-loglevel", "quiet", "-nostdin", "-f", "lavfi", "-i",
                          "color=s=64x64:d=0.1", "-vcodec", "mpeg4", "-f", "null", "-"}));
}

QTEST_APPLESS_MAIN(TestFrontRunPlan)
#include "tst_frontrunplan.moc"
