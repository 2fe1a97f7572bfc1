// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal counts only once the console inside it has started: one that
// fails, ends without a console or shows none in time makes way for the
// next, and when none opens the user is told each one tried and what it
// said; no encoder runs where nobody can see it.
#include <QtTest>

#include <signal.h>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "ScopedEnv.h"
#include "Scripts.h"
#include "VisibleText.h"

// Both enums are columns of the table below, and QtTest stores column values as meta types, so
// they are declared here, before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(LaunchResult::Status)
Q_DECLARE_METATYPE(TerminalAttempt::Outcome)

namespace {

// How long each terminal has here to show the console: far more than a
// stand-in that works takes, also on a loaded machine, and than the one that
// fails after half a second; far less than the launcher's own wait, which
// rows of terminals that show nothing would sit out.
constexpr std::chrono::milliseconds Allowed{1500};

// A terminal that hands the console to a server of its own and ends well at
// once; the console starts the given seconds later.
QByteArray handsOn(const QByteArray &record, const char *seconds)
{
    return "#!/bin/sh\necho \"$0\" > '" + record + "'\nshift\n(sleep " + seconds
           + "; exec \"$@\" < /dev/null) > /dev/null 2>&1 &\nexit 0\n";
}

}  // namespace

class TestTerminalStart : public QObject
{
    Q_OBJECT

private slots:
    void triesTheNextTerminal_data();
    void triesTheNextTerminal();
    void lateConsoleRunsNothing();
    void launchersOwnWaitTakesASlowConsole();
    void visibleFirstLine_data();
    void visibleFirstLine();
};

void TestTerminalStart::triesTheNextTerminal_data()
{
    // clang-format off
    QTest::addColumn<QString>("first");   // what x-terminal-emulator is
    QTest::addColumn<bool>("xterm");      // whether a working xterm follows it
    QTest::addColumn<LaunchResult::Status>("status");
    QTest::addColumn<bool>("firstFailed");
    QTest::addColumn<TerminalAttempt::Outcome>("outcome");
    QTest::addColumn<int>("exitStatus");  // when it failed
    QTest::addColumn<QString>("said");    // its first line, as the user is shown it

    QTest::newRow("none on PATH") << "" << false << LaunchResult::NoTerminal << false << TerminalAttempt::Failed
                                  << 0 << "";
    QTest::newRow("working terminal first") << "works" << false << LaunchResult::Started << false
                                            << TerminalAttempt::Failed << 0 << "";
    QTest::newRow("dangling link, then xterm") << "dangling" << true << LaunchResult::Started << false
                                               << TerminalAttempt::Failed << 0 << "";
    QTest::newRow("hands its console on and ends") << "hands on" << false << LaunchResult::Started << false
                                                   << TerminalAttempt::Failed << 0 << "";

    struct Failing
    {
        const char *name;
        const char *first;
        TerminalAttempt::Outcome outcome;
        int exitStatus;
        const char *said;
    };
    const Failing failing[] = {
        {"/bin/false", "false", TerminalAttempt::Failed, 1, ""},
        {"bad interpreter", "bad interpreter", TerminalAttempt::CouldNotStart, 0, "No such file or directory"},
        {"exits 0 without a console", "true", TerminalAttempt::EndedWithoutConsole, 0, ""},
        {"hangs without a console", "hangs", TerminalAttempt::NoConsoleInTime, 0, ""},
        {"fails after half a second", "slow failure", TerminalAttempt::Failed, 1, "cannot open display"},
        {"says why and fails", "says why", TerminalAttempt::Failed, 3,
         "Error constructing proxy: \\x1B[31mno D-Bus\\x1B[0m"},
    };
    for (const Failing &row : failing) {
        QTest::addRow("%s, then xterm", row.name) << row.first << true << LaunchResult::Started << true
                                                  << row.outcome << row.exitStatus << row.said;
        QTest::addRow("%s alone", row.name) << row.first << false << LaunchResult::TerminalsFailed << true
                                            << row.outcome << row.exitStatus << row.said;
    }
    // clang-format on
}

void TestTerminalStart::triesTheNextTerminal()
{
    QFETCH(QString, first);
    QFETCH(bool, xterm);
    QFETCH(LaunchResult::Status, status);
    QFETCH(bool, firstFailed);
    QFETCH(TerminalAttempt::Outcome, outcome);
    QFETCH(int, exitStatus);
    QFETCH(QString, said);

    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    // A terminal that works: it notes its name and runs the command, with
    // nobody to press Enter at the end.
    const QByteArray works = "#!/bin/sh\necho \"$0\" > '"
                             + QFile::encodeName(record.filePath("terminal"))
                             + "'\nshift\nexec \"$@\" < /dev/null\n";
    // What a terminal started its console would have left behind.
    const QByteArray started = QFile::encodeName(record.filePath("started"));
    const QString emulator = bin.filePath("x-terminal-emulator");
    if (first == "false")
        QVERIFY(QFile::link("/bin/false", emulator));
    else if (first == "true")
        QVERIFY(QFile::link("/bin/true", emulator));
    else if (first == "bad interpreter")
        QVERIFY(writeScript(emulator, "#!/nonexistent/interpreter\n"));
    else if (first == "dangling")
        QVERIFY(QFile::link(bin.filePath("gone"), emulator));
    else if (first == "hangs")
        QVERIFY(
            writeScript(emulator, "#!/bin/sh\nsleep 600 &\necho $! > '" + started + "'\nwait\n"));
    else if (first == "slow failure")
        QVERIFY(writeScript(emulator,
                            "#!/bin/sh\nsleep 0.5\necho 'cannot open display' >&2\nexit 1\n"));
    else if (first == "says why")
        QVERIFY(writeScript(
            emulator, "#!/bin/sh\nprintf 'Error constructing proxy: \\033[31mno D-Bus\\033[0m\\n"
                      "second line\\n' >&2\nexit 3\n"));
    else if (first == "works")
        QVERIFY(writeScript(emulator, works));
    else if (first == "hands on")
        QVERIFY(
            writeScript(emulator, handsOn(QFile::encodeName(record.filePath("terminal")), "0.3")));
    if (xterm)
        QVERIFY(writeScript(bin.filePath("xterm"), works));
    // The stand-ins need these; no real terminal may be found.
    for (const char *tool : {"mv", "sleep", "touch"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), bin.filePath(tool)));

    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", "-r 30"};
    ConsoleLauncher launcher(Allowed);
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, status);

    if (status == LaunchResult::Started) {
        QVERIFY(encoder.waitForRecord());
        QFile terminal(record.filePath("terminal"));
        QVERIFY(terminal.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(terminal.readAll().trimmed()),
                 xterm ? bin.filePath("xterm") : emulator);
    } else {
        QVERIFY(!encoder.waitForRecord(500));
    }
    if (status == LaunchResult::NoTerminal) {
        // The message names what was looked for.
        const QString detail = QString::fromStdString(result.detail);
        QVERIFY2(detail.contains("x-terminal-emulator") && detail.contains("xterm"),
                 qPrintable(detail));
    }
    QCOMPARE(result.terminalsTried.size(), std::size_t(firstFailed ? 1 : 0));
    if (firstFailed) {
        const TerminalAttempt &attempt = result.terminalsTried.front();
        QCOMPARE(QString::fromStdString(attempt.terminal), emulator);
        QCOMPARE(attempt.outcome, outcome);
        QCOMPARE(attempt.exitStatus, exitStatus);
        QCOMPARE(QString::fromStdString(attempt.said), said);
    }
    if (first == "hangs") {
        // The terminal that showed nothing in time was ended, with what it started.
        QFile pidFile(QFile::decodeName(started));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t sleeper = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(sleeper > 0);
        QTRY_VERIFY(::kill(sleeper, 0) != 0);
    }
}

// A terminal that hands the console on and ends well, as some do, but whose
// console only starts after the launcher gave up on it: that console runs no
// encoder, since the next terminal may already be running one.
void TestTerminalStart::lateConsoleRunsNothing()
{
    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    const QByteArray kept = QFile::encodeName(record.filePath("console"));
    QVERIFY(writeScript(bin.filePath("x-terminal-emulator"),
                        "#!/bin/sh\nshift\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                            + kept + "'\n"));
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", "-r 30"};
    ConsoleLauncher launcher(Allowed);
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, LaunchResult::TerminalsFailed);
    QCOMPARE(result.terminalsTried.front().outcome, TerminalAttempt::EndedWithoutConsole);

    QFile console(QFile::decodeName(kept));
    QVERIFY(console.open(QIODevice::ReadOnly));
    QByteArrayList command = console.readAll().split('\0');
    command.removeLast();
    QCOMPARE(command.mid(0, 2), (QByteArrayList{"/bin/sh", "-c"}));
    QProcess late;
    late.setProgram(QFile::decodeName(command.takeFirst()));
    QStringList arguments;
    for (const QByteArray &argument : command)
        arguments << QFile::decodeName(argument);
    late.setArguments(arguments);
    late.start();
    late.closeWriteChannel();
    QVERIFY(late.waitForFinished());
    QCOMPARE(late.exitCode(), 1);
    QVERIFY(!encoder.waitForRecord(500));
}

// The launcher's own wait, which the program uses, is a few seconds: a
// terminal's server on a loaded machine may open the console well after the
// terminal itself ended.
void TestTerminalStart::launchersOwnWaitTakesASlowConsole()
{
    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    QVERIFY(writeScript(bin.filePath("x-terminal-emulator"),
                        handsOn(QFile::encodeName(record.filePath("terminal")), "2")));
    for (const char *tool : {"mv", "sleep", "touch"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), bin.filePath(tool)));
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", "-r 30"};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, LaunchResult::Started);
    QVERIFY(result.terminalsTried.empty());
    QVERIFY(encoder.waitForRecord());
}

void TestTerminalStart::visibleFirstLine_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain") << QByteArray("cannot open display") << QByteArray("cannot open display");
    QTest::newRow("first of two lines") << QByteArray("one\ntwo\n") << QByteArray("one");
    // Here the carriage return belongs to the line end and is dropped with it; in the middle of a
    // line, as in the row for a lone one, it must be shown as \x0D.
    QTest::newRow("carriage return and newline") << QByteArray("one\r\ntwo") << QByteArray("one");
    QTest::newRow("colours") << QByteArray("\x1b[31mred") << QByteArray("\\x1B[31mred");
    QTest::newRow("bell, tab, DEL") << QByteArray("a\a\tb\x7f") << QByteArray("a\\x07\\x09b\\x7F");
    QTest::newRow("a lone carriage return") << QByteArray("50%\r100%") << QByteArray("50%\\x0D100%");
    // The bytes of ü lie above 0x7F and must pass through unchanged, unlike DEL, which is 0x7F
    // itself.
    QTest::newRow("UTF-8 stays") << QByteArray("Fehler: ungültig") << QByteArray("Fehler: ungültig");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    // clang-format on
}

// The leading :: is needed because this method has the same name as the function it tests and
// would hide it.
void TestTerminalStart::visibleFirstLine()
{
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(::visibleFirstLine(said.toStdString())), shown);
}

QTEST_GUILESS_MAIN(TestTerminalStart)
#include "tst_terminalstart.moc"
