// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "ArgumentLists.h"
#include "BrokenEncoder.h"
#include "FakeEncoder.h"
#include "ScopedEnv.h"
#include "Scripts.h"
#include "Terminals.h"

// Lets QTest store the status in a data column and fetch it again.
Q_DECLARE_METATYPE(LaunchResult::Status)

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void checkEncoder_data();
    void checkEncoder();
    void everyTerminalHasARow();
    // QTest finds a test's data by the _data ending, so the two forwarders give both tests the
    // same rows.
    void terminalArguments_data() { terminals_data(); }
    void terminalArguments();
    void everyTerminalRunsTheConsole_data() { terminals_data(); }
    void everyTerminalRunsTheConsole();
    void findTerminal();
    void startsDirectlyWithoutDesktop();
    void startsInTerminalOnDesktop();
    void outlivesTheProgram();
    void missingEncoderStartsNothing();

private:
    // Kept out of the private slots, or QTest would run it as a test of its own.
    void terminals_data();
};

void TestLauncher::checkEncoder_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<LaunchResult::Status>("expected");

    QTest::newRow("program") << "program" << LaunchResult::EncoderReady;
    QTest::newRow("missing") << "missing" << LaunchResult::EncoderNotFound;
    QTest::newRow("dangling link") << "dangling" << LaunchResult::EncoderNotFound;
    QTest::newRow("folder") << "folder" << LaunchResult::EncoderNotAProgram;
    QTest::newRow("not executable") << "plain" << LaunchResult::EncoderNotExecutable;
    // FFmpeg itself, as a downloaded build or /usr/bin holds it, refuses the
    // classic options: never started with them.
    QTest::newRow("FFmpeg itself, linked")
        << "system ffmpeg linked" << LaunchResult::EncoderIsFfmpegItself;
    QTest::newRow("FFmpeg itself, copied")
        << "system ffmpeg copied" << LaunchResult::EncoderIsFfmpegItself;
    // The signature split across two of the pieces the file is read in.
    QTest::newRow("banner text past the first MiB")
        << "late signature" << LaunchResult::EncoderIsFfmpegItself;
    QTest::newRow("a script that runs FFmpeg") << "wrapper" << LaunchResult::EncoderReady;
    // clang-format on
}

void TestLauncher::checkEncoder()
{
    QFETCH(QString, kind);
    QFETCH(LaunchResult::Status, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("ffmpeg");
    if (kind == "program") {
        QVERIFY(writeScript(path, "#!/bin/sh\nexit 0\n"));
    } else if (kind == "wrapper") {
        QVERIFY(writeScript(path, "#!/bin/sh\nexec /usr/bin/ffmpeg \"$@\"\n"));
    } else if (kind.startsWith("system ffmpeg")) {
        QVERIFY2(QFile::exists("/usr/bin/ffmpeg"), "the tests use the system's FFmpeg");
        QVERIFY(kind.endsWith("linked") ? QFile::link("/usr/bin/ffmpeg", path)
                                        : QFile::copy("/usr/bin/ffmpeg", path));
    } else if (kind == "late signature") {
        // The banner's words begin 5 bytes before the first MiB ends, and
        // the file is read a MiB at a time.
        QByteArray bytes = "#!/bin/sh\nexit 0\n";
        bytes += QByteArray((1 << 20) - 5 - bytes.size(), '\0');
        bytes += "the FFmpeg developers";
        QVERIFY(writeScript(path, bytes));
    } else {
        QVERIFY(makeBrokenEncoder(path, kind));
    }

    const LaunchResult result = ::checkEncoder(path.toStdString());
    QCOMPARE(result.status, expected);
    QCOMPARE(QString::fromStdString(result.encoderPath), path);
}

namespace {

// Every terminal the launcher knows, and what each must be given before the
// command it is to run, written out as each terminal's manual says: a
// changed option in the table fails that terminal's rows.
struct TerminalRow
{
    QString program;
    // Goes between the program and /bin/sh. When empty, /bin/sh follows the program directly:
    // "konsole -e /bin/sh -c" but "kitty /bin/sh -c".
    QStringList openOptions;
};

const QList<TerminalRow> WrittenOutTerminals = {
    {"x-terminal-emulator", {"-e"}},
    {"xdg-terminal-exec", {}},
    {"gnome-terminal", {"--"}},
    // Its tab, and so its window, shows the title the console sets.
    {"konsole", {"-p", "tabtitle=%w", "-e"}},
    {"xfce4-terminal", {"-x"}},
    {"mate-terminal", {"-x"}},
    {"kitty", {}},
    {"foot", {}},
    {"alacritty", {"-e"}},
    {"urxvt", {"-e"}},
    {"xterm", {"-e"}},
};

}  // namespace

void TestLauncher::terminals_data()
{
    // clang-format off
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("openOptions");
    for (const TerminalRow &row : WrittenOutTerminals)
        QTest::newRow(qPrintable(row.program)) << row.program << row.openOptions;
    // clang-format on
}

// No terminal in the table goes untested, and they are tried in this order.
void TestLauncher::everyTerminalHasARow()
{
    QStringList known, tested;
    for (const Terminal &terminal : knownTerminals())
        known << QString::fromStdString(terminal.program);
    for (const TerminalRow &row : WrittenOutTerminals)
        tested << row.program;
    QCOMPARE(known, tested);
}

// The arguments the table gives the terminal: its options, then a fixed
// script with the start sign and the encoder's arguments as its parameters.
void TestLauncher::terminalArguments()
{
    QFETCH(QString, program);
    QFETCH(QStringList, openOptions);

    QTemporaryDir bin;
    QVERIFY(writeScript(bin.filePath(program), "#!/bin/sh\nexit 0\n"));
    const Terminal terminal = ::findTerminal(bin.path().toStdString());
    QCOMPARE(QString::fromStdString(terminal.program), bin.filePath(program));
    const std::vector<std::string> encoder = {"/w/ffmpeg", "-i", "/w/a \"b\" $(x).avi",
                                              "/w/output.avi"};

    const QByteArrayList arguments =
        toByteArrays(::terminalArguments(terminal, encoder, "/t/sign"));
    QByteArrayList head{QFile::encodeName(bin.filePath(program))};
    for (const QString &option : openOptions)
        head << option.toUtf8();
    head << "/bin/sh"
         << "-c";
    QCOMPARE(arguments.mid(0, head.size()), head);
    // The script is fixed text: the file names follow it as its parameters.
    QVERIFY(arguments.at(head.size()).contains("\"$@\";"));
    QVERIFY(arguments.at(head.size()).contains(CloseConsolePrompt));
    QCOMPARE(arguments.at(head.size() + 1), QByteArray("/t/sign"));
    QCOMPARE(arguments.mid(head.size() + 2), toByteArrays(encoder));
}

// Each terminal of the table, found on PATH and started by the real
// launcher, as a stand-in that takes its arguments as that terminal does:
// any word other than the written-out ones ends it with an error, so the
// launcher has to try the next, and the encoder never runs.
void TestLauncher::everyTerminalRunsTheConsole()
{
    QFETCH(QString, program);
    QFETCH(QStringList, openOptions);

    QTemporaryDir work, record, bin;
    FakeEncoder encoder(work.path(), record.path());
    QByteArray expected;
    for (const QString &option : openOptions + QStringList{"/bin/sh", "-c"})
        expected += " '" + option.toUtf8() + "'";
    const QByteArray ran = QFile::encodeName(record.filePath("terminal"));
    QVERIFY(writeScript(
        bin.filePath(program),
        "#!/bin/sh\nfor word in" + expected
            + "; do\n"
              "  [ \"$1\" = \"$word\" ] || { echo \"unexpected $1, not $word\" >&2; exit 2; }\n"
              "  shift\ndone\n"
              "echo \"$0\" > '"
            + ran
            + "'\n"
              "exec /bin/sh -c \"$@\" < /dev/null\n"));
    QVERIFY(QFile::link("/bin/mv", bin.filePath("mv")));
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));

    const QByteArray folder = QFile::encodeName(work.path());
    Job() = ConversionJob{folder.toStdString(), "/in put/a'b\".avi", "-r 30"};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QVERIFY2(result.started(), result.terminalsTried.empty()
                                   ? result.detail.c_str()
                                   : result.terminalsTried.front().said.c_str());
    QVERIFY(encoder.waitForRecord());
    QCOMPARE(encoder.recordedArguments(),
             (QByteArrayList{folder + "/ffmpeg", "-i", "/in put/a'b\".avi", "-r", "30",
                             folder + "/output.avi"}));
    QFile terminal(QFile::decodeName(ran));
    QVERIFY(terminal.open(QIODevice::ReadOnly));
    QCOMPARE(terminal.readAll().trimmed(), QFile::encodeName(bin.filePath(program)));
}

void TestLauncher::findTerminal()
{
    QTemporaryDir first, second;
    QVERIFY(writeScript(first.filePath("xterm"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(writeScript(second.filePath("x-terminal-emulator"), "#!/bin/sh\nexit 0\n"));
    QFile::copy(first.filePath("xterm"), first.filePath("konsole"));
    // konsole comes before xterm in the table, so it would be chosen here if the permission were
    // not looked at.
    QFile::setPermissions(first.filePath("konsole"), QFile::ReadOwner);  // not executable: skipped

    QCOMPARE(QString::fromStdString(::findTerminal(first.path().toStdString()).program),
             first.filePath("xterm"));
    // The user's chosen default wins over the others, wherever it lies on the path.
    const Terminal chosen = ::findTerminal((first.path() + ":" + second.path()).toStdString());
    // The match is in the second folder, though the first holds an xterm: the order of the table
    // goes before the order of the folders.
    QCOMPARE(QString::fromStdString(chosen.program), second.filePath("x-terminal-emulator"));
    QCOMPARE(chosen.openOptions, std::vector<std::string>{"-e"});
    // A missing folder and the empty entry after the colon yield nothing, which shows as an empty
    // program name.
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
    QCOMPARE(
        encoder.recordedArguments(),
        (QByteArrayList{folder + "/ffmpeg", "-i", "/videos/my \"holiday\" $(id) `x`; & 'y'.mp4",
                        "-r", "30", "-s", "320x240", folder + "/output.avi"}));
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
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                            + terminalRecord
                            + "'\n"
                              "shift\nexec \"$@\" < /dev/null\n"));
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");

    const QByteArray folder = QFile::encodeName(work.path());
    Job() = ConversionJob{folder.toStdString(), "/in put/a'b\".avi", ""};
    ConsoleLauncher launcher;
    QCOMPARE(Convert(Job(), launcher).status, LaunchResult::Started);
    QVERIFY(encoder.waitForRecord());
    const QByteArrayList expected{folder + "/ffmpeg", "-i", "/in put/a'b\".avi",
                                  folder + "/output.avi"};
    QCOMPARE(encoder.recordedArguments(), expected);

    QFile terminal(QString::fromLocal8Bit(terminalRecord));
    QVERIFY2(terminal.open(QIODevice::ReadOnly), "the terminal never ran");
    const QByteArrayList asked = terminal.readAll().split('\0');
    QCOMPARE(asked.mid(0, 3), (QByteArrayList{"-e", "/bin/sh", "-c"}));
    QCOMPARE(asked.mid(5, expected.size()), expected);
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
             (QByteArrayList{"-i", "/in.avi", "-r", "30",
                             QFile::encodeName(work.filePath("output.avi"))}));
}

// The desktop variables are left as they are: the outcome has to be the same with a desktop and
// without.
void TestLauncher::missingEncoderStartsNothing()
{
    QTemporaryDir work;
    Job() = ConversionJob{work.path().toStdString(), "/in.avi", ""};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    QCOMPARE(result.status, LaunchResult::EncoderNotFound);
    QCOMPARE(QString::fromStdString(result.encoderPath), work.filePath("ffmpeg"));
    // The folder was empty at the start and must be so afterwards, with no output file begun.
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

// Gives the tests an application object without a GUI, so they need no display to run.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
