// SPDX-License-Identifier: GPL-3.0-or-later
// process/: the PATH search, and what a started child is given. The
// posix_spawn path is the one the launcher and the front's quiet runs take;
// the fork path (endWithParent) is what the front's safety tests run.
#include <QtTest>

#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "ProcessStart.h"
#include "ProgramFile.h"

class TestProcessStart : public QObject
{
    Q_OBJECT

private slots:
    void searchPath_data();
    void searchPath();
    void childGetsWhatItIsGiven_data();
    void childGetsWhatItIsGiven();
};

void TestProcessStart::searchPath_data()
{
    // clang-format off
    QTest::addColumn<QString>("searchPath");  // {bin}: a folder holding "tool"
    QTest::addColumn<QString>("expected");

    QTest::newRow("found") << "/nonexistent:{bin}" << "{bin}/tool";
    QTest::newRow("trailing slash") << "{bin}/" << "{bin}/tool";
    QTest::newRow("empty entries are no folder") << "::" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("not executable") << "{plain}" << "";
    // clang-format on
}

void TestProcessStart::searchPath()
{
    QFETCH(QString, searchPath);
    QFETCH(QString, expected);

    QTemporaryDir bin, plain;
    for (const QString &folder : {bin.path(), plain.path()}) {
        QFile tool(folder + "/tool");
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
    }
    QFile::setPermissions(bin.filePath("tool"), QFile::ReadOwner | QFile::ExeOwner);
    // The current folder holds one too: an empty entry must not find it.
    const QString before = QDir::currentPath();
    QDir::setCurrent(bin.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    const auto fill = [&](QString text) {
        return text.replace("{bin}", bin.path()).replace("{plain}", plain.path());
    };
    QCOMPARE(QString::fromStdString(findInSearchPath("tool", fill(searchPath).toStdString())),
             fill(expected));
}

void TestProcessStart::childGetsWhatItIsGiven_data()
{
    // clang-format off
    QTest::addColumn<bool>("endWithParent");
    QTest::addColumn<bool>("newSession");
    // As the launcher starts a terminal or the encoder: a Ctrl+C in the
    // terminal the program was started from must not end a conversion.
    QTest::newRow("posix_spawn, a session of its own") << false << true;
    // As the front starts FFmpeg: in the front's session, so that a Ctrl+C
    // in the console window reaches both.
    QTest::newRow("fork, in our session") << true << false;
    // clang-format on
}

// A kept descriptor, standard error to a pipe, a signal mask, a signal set
// back to its default, and the session the child runs in.
void TestProcessStart::childGetsWhatItIsGiven()
{
    QFETCH(bool, endWithParent);
    QFETCH(bool, newSession);

    int messages[2];
    QVERIFY(pipe(messages) == 0);
    fcntl(messages[0], F_SETFD, FD_CLOEXEC);
    fcntl(messages[1], F_SETFD, FD_CLOEXEC);
    const int kept = open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(kept >= 0);

    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGUSR1);
    const auto previous = signal(SIGUSR2, SIG_IGN);

    StartOptions options;
    options.errorTo = messages[1];
    options.inherit = kept;
    options.signalMask = &mask;
    options.defaultSignals = {SIGUSR2};
    options.endWithParent = endWithParent;
    options.newSession = newSession;
    // grep shows SigBlk, SigIgn and its session (NSsid) as the kernel sees
    // them on standard output (the pipe, for this start), reads the kept
    // descriptor, and complains about a missing file on standard error.
    const std::string keptPath = "/proc/self/fd/" + std::to_string(kept);
    const int output = dup(STDOUT_FILENO);
    dup2(messages[1], STDOUT_FILENO);
    int error = 0;
    const pid_t child =
        startProcess({"/bin/grep", "-E", "^(Sig(Blk|Ign)|NSsid):", "/proc/self/status", keptPath,
                      "/nonexistent-file"},
                     options, error);
    dup2(output, STDOUT_FILENO);
    close(output);
    signal(SIGUSR2, previous);
    close(messages[1]);
    close(kept);
    QVERIFY2(child > 0, strerror(error));

    QByteArray said;
    char buffer[512];
    for (ssize_t count; (count = read(messages[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, count);
    close(messages[0]);
    const int status = waitForProcess(child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 2);  // for the missing file

    QVERIFY2(said.contains("/nonexistent-file"), said.constData());
    QVERIFY2(!said.contains(QByteArray::fromStdString(keptPath)), said.constData());
    const auto signalSet = [&](const QByteArray &name) {
        const int at = said.indexOf(name + ":\t");
        return at < 0 ? ~0ULL : said.mid(at + name.size() + 2, 16).toULongLong(nullptr, 16);
    };
    // Signal n is bit n - 1: SIGUSR1 (10) blocked, SIGUSR2 (12) not ignored.
    QCOMPARE(signalSet("SigBlk"), 0x200ULL);
    QCOMPARE(signalSet("SigIgn") & 0x800ULL, 0ULL);

    // The last number is the session as seen from our own PID namespace.
    const int at = said.indexOf("NSsid:\t");
    QVERIFY2(at >= 0, said.constData());
    const QByteArray session = said.mid(at, said.indexOf('\n', at) - at).split('\t').last();
    QCOMPARE(session.toInt(), newSession ? child : int(getsid(0)));
}

QTEST_GUILESS_MAIN(TestProcessStart)
#include "tst_processstart.moc"
