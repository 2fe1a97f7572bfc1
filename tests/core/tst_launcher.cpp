#include <QtTest>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "ArgumentLists.h"
#include "BrokenEncoder.h"
#include "FakeEncoder.h"
#include "ScopedEnv.h"
#include "Scripts.h"
#include "Terminals.h"

Q_DECLARE_METATYPE(LaunchResult::Status)

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void checkEncoder_data();
    void checkEncoder();
    void terminalArguments_data();
    void terminalArguments();
    void findTerminal();
    void startsDirectlyWithoutDesktop();
    void startsInTerminalOnDesktop();
    void outlivesTheProgram();
    void missingEncoderStartsNothing();
};

void TestLauncher::checkEncoder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<LaunchResult::Status>("expected");

    QTest::newRow("program") << "program" << LaunchResult::EncoderReady;
    QTest::newRow("missing") << "missing" << LaunchResult::EncoderNotFound;
    QTest::newRow("dangling link") << "dangling" << LaunchResult::EncoderNotFound;
    QTest::newRow("folder") << "folder" << LaunchResult::EncoderNotAProgram;
    QTest::newRow("not executable") << "plain" << LaunchResult::EncoderNotExecutable;
}

void TestLauncher::checkEncoder()
{
    QFETCH(QString, kind);
    QFETCH(LaunchResult::Status, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("ffmpeg");
    if (kind == "program")
        QVERIFY(writeScript(path, "#!/bin/sh\nexit 0\n"));
    else
        QVERIFY(makeBrokenEncoder(path, kind));

    const LaunchResult result = ::checkEncoder(path.toStdString());
    QCOMPARE(result.status, expected);
    QCOMPARE(QString::fromStdString(result.encoderPath), path);
}

void TestLauncher::terminalArguments_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("openOptions");

    QTest::newRow("x-terminal-emulator") << "/usr/bin/x-terminal-emulator" << QStringList{"-e"};
    QTest::newRow("xdg-terminal-exec") << "/usr/bin/xdg-terminal-exec" << QStringList{};
    QTest::newRow("gnome-terminal") << "/usr/bin/gnome-terminal" << QStringList{"--"};
}

void TestLauncher::terminalArguments()
{
    QFETCH(QString, program);
    QFETCH(QStringList, openOptions);

    Terminal terminal{program.toStdString(), {}};
    for (const QString &option : openOptions)
        terminal.openOptions.push_back(option.toStdString());
    const std::vector<std::string> encoder = {"/w/ffmpeg", "-i", "/w/a \"b\" $(x).avi", "/w/output.avi"};

    const QByteArrayList arguments = toByteArrays(::terminalArguments(terminal, encoder));
    QByteArrayList head{program.toUtf8()};
    for (const QString &option : openOptions)
        head << option.toUtf8();
    head << "/bin/sh" << "-c";
    QCOMPARE(arguments.mid(0, head.size()), head);
    // The script is fixed text: the file names follow it as its parameters.
    QVERIFY(arguments.at(head.size()).contains("\"$0\" \"$@\";"));
    QVERIFY(arguments.at(head.size()).contains(CloseConsolePrompt));
    QCOMPARE(arguments.mid(head.size() + 1), toByteArrays(encoder));
}

void TestLauncher::findTerminal()
{
    QTemporaryDir first, second;
    QVERIFY(writeScript(first.filePath("xterm"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(writeScript(second.filePath("x-terminal-emulator"), "#!/bin/sh\nexit 0\n"));
    QFile::copy(first.filePath("xterm"), first.filePath("konsole"));
    QFile::setPermissions(first.filePath("konsole"), QFile::ReadOwner);  // not executable: skipped

    QCOMPARE(QString::fromStdString(::findTerminal(first.path().toStdString()).program),
             first.filePath("xterm"));
    // The user's chosen default wins over the others, wherever it lies on the path.
    const Terminal chosen = ::findTerminal((first.path() + ":" + second.path()).toStdString());
    QCOMPARE(QString::fromStdString(chosen.program), second.filePath("x-terminal-emulator"));
    QCOMPARE(chosen.openOptions, std::vector<std::string>{"-e"});
    QVERIFY(::findTerminal("/nonexistent:").program.empty());
}

void TestLauncher::startsDirectlyWithoutDesktop()
{
    ScopedEnv display("DISPLAY", QByteArray());
    ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray());
    QTemporaryDir work, record;
    FakeEncoder encoder(work.path(), record.path());

    const QByteArray folder = QFile::encodeName(work.path());
    Job() = ConversionJob{folder.toStdString(), "/videos/my \"holiday\" $(id) `x`; & 'y'.mp4",
                          "-r 30 -s 320x240"};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, LaunchResult::Started);
    QVERIFY(encoder.waitForRecord());
    QCOMPARE(encoder.recordedArguments(),
             (QByteArrayList{folder + "/ffmpeg", "-i", "/videos/my \"holiday\" $(id) `x`; & 'y'.mp4", "-r",
                             "30", "-s", "320x240", folder + "/output.avi"}));
    // A Ctrl+C in the terminal the program was started from must not end it.
    QVERIFY(encoder.ranInItsOwnSession());
}

void TestLauncher::startsInTerminalOnDesktop()
{
    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    // Records what the terminal was asked to run, then runs it as a terminal would.
    const QByteArray terminalRecord = QFile::encodeName(record.filePath("terminal"));
    QVERIFY(writeScript(bin.filePath("x-terminal-emulator"),
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + terminalRecord + "'\n"
                "shift\nexec \"$@\" < /dev/null\n"));
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");

    const QByteArray folder = QFile::encodeName(work.path());
    Job() = ConversionJob{folder.toStdString(), "/in put/a'b\".avi", ""};
    ConsoleLauncher launcher;
    QCOMPARE(Convert(Job(), launcher).status, LaunchResult::Started);
    QVERIFY(encoder.waitForRecord());
    const QByteArrayList expected{folder + "/ffmpeg", "-i", "/in put/a'b\".avi", folder + "/output.avi"};
    QCOMPARE(encoder.recordedArguments(), expected);

    QFile terminal(QString::fromLocal8Bit(terminalRecord));
    QVERIFY2(terminal.open(QIODevice::ReadOnly), "the terminal never ran");
    const QByteArrayList asked = terminal.readAll().split('\0');
    QCOMPARE(asked.mid(0, 3), (QByteArrayList{"-e", "/bin/sh", "-c"}));
    QCOMPARE(asked.mid(4, expected.size()), expected);
}

void TestLauncher::outlivesTheProgram()
{
    QTemporaryDir work, record;
    FakeEncoder encoder(work.path(), record.path(), 1.0);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(environment);
    program.start(LAUNCH_ONCE, {work.path(), "/in.avi", "-r 30"});
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!QFile::exists(encoder.recordPath()), "the encoder should still be running");
    QVERIFY(encoder.waitForRecord());
    QCOMPARE(encoder.recordedArguments().mid(1),
             (QByteArrayList{"-i", "/in.avi", "-r", "30", QFile::encodeName(work.filePath("output.avi"))}));
}

void TestLauncher::missingEncoderStartsNothing()
{
    QTemporaryDir work;
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", ""};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, LaunchResult::EncoderNotFound);
    QCOMPARE(QString::fromStdString(result.encoderPath), work.filePath("ffmpeg"));
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
