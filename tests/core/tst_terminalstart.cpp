// A terminal that cannot start is not the encoder's fault: on a desktop the
// next terminal is tried, and when none opens the user is told what to
// install, and no encoder runs where nobody can see it.
#include <QtTest>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "ScopedEnv.h"
#include "Scripts.h"

Q_DECLARE_METATYPE(LaunchResult::Status)

class TestTerminalStart : public QObject
{
    Q_OBJECT

private slots:
    void triesTheNextTerminal_data();
    void triesTheNextTerminal();
};

void TestTerminalStart::triesTheNextTerminal_data()
{
    QTest::addColumn<QString>("first");   // what x-terminal-emulator is
    QTest::addColumn<bool>("xterm");      // whether a working xterm follows it
    QTest::addColumn<LaunchResult::Status>("status");

    QTest::newRow("none on PATH") << "" << false << LaunchResult::NoTerminal;
    QTest::newRow("/bin/false, then xterm") << "false" << true << LaunchResult::Started;
    QTest::newRow("/bin/false alone") << "false" << false << LaunchResult::NoTerminal;
    QTest::newRow("bad interpreter, then xterm") << "bad interpreter" << true << LaunchResult::Started;
    QTest::newRow("bad interpreter alone") << "bad interpreter" << false << LaunchResult::NoTerminal;
    QTest::newRow("dangling link, then xterm") << "dangling" << true << LaunchResult::Started;
    QTest::newRow("fails after a moment, then xterm") << "slow failure" << true << LaunchResult::Started;
    QTest::newRow("working terminal first") << "works" << false << LaunchResult::Started;
}

void TestTerminalStart::triesTheNextTerminal()
{
    QFETCH(QString, first);
    QFETCH(bool, xterm);
    QFETCH(LaunchResult::Status, status);

    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    // A terminal that works: it notes its name and runs the command, with
    // nobody to press Enter at the end.
    const QByteArray works = "#!/bin/sh\necho \"$0\" > '" + QFile::encodeName(record.filePath("terminal"))
                             + "'\nshift\nexec \"$@\" < /dev/null\n";
    const QString emulator = bin.filePath("x-terminal-emulator");
    if (first == "false")
        QVERIFY(QFile::link("/bin/false", emulator));
    else if (first == "bad interpreter")
        QVERIFY(writeScript(emulator, "#!/nonexistent/interpreter\n"));
    else if (first == "dangling")
        QVERIFY(QFile::link(bin.filePath("gone"), emulator));
    else if (first == "slow failure")
        QVERIFY(writeScript(emulator, "#!/bin/sh\necho 'cannot open display' >&2\nexit 1\n"));
    else if (first == "works")
        QVERIFY(writeScript(emulator, works));
    if (xterm)
        QVERIFY(writeScript(bin.filePath("xterm"), works));
    // The stand-in encoder needs mv; no real terminal may be found.
    QVERIFY(QFile::link("/bin/mv", bin.filePath("mv")));

    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", "-r 30"};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, status);

    if (status == LaunchResult::Started) {
        QVERIFY(encoder.waitForRecord());
        QFile terminal(record.filePath("terminal"));
        QVERIFY(terminal.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(terminal.readAll().trimmed()),
                 xterm ? bin.filePath("xterm") : emulator);
    } else {
        // The message names what was looked for; the encoder never ran.
        const QString detail = QString::fromStdString(result.detail);
        QVERIFY2(detail.contains("x-terminal-emulator") && detail.contains("xterm"), qPrintable(detail));
        QVERIFY(!encoder.waitForRecord(500));
    }
}

QTEST_GUILESS_MAIN(TestTerminalStart)
#include "tst_terminalstart.moc"
