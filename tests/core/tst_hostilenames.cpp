// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "ScopedEnv.h"
#include "Scripts.h"

// File and folder names a user may well have, or that someone may hand them,
// must reach the encoder as one unchanged argument each, and run nothing.
class TestHostileNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reachTheEncoderUnchanged_data();
    void reachTheEncoderUnchanged();

private:
    QByteArray terminalRecord() const { return QFile::encodeName(m_terminalBin.filePath("asked")); }

    QTemporaryDir m_terminalBin;
};

namespace {

// Creates every folder along a relative path of raw bytes.
QByteArray makeFolders(const QByteArray &base, const QByteArray &relative)
{
    QByteArray path = base;
    for (const QByteArray &part : relative.split('/')) {
        path += '/' + part;
        if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            qFatal("cannot make %s: %s", path.constData(), strerror(errno));
    }
    return path;
}

void touch(const QByteArray &path)
{
    const int fd = open(path.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY2(fd >= 0, strerror(errno));
    close(fd);
}

}  // namespace

void TestHostileNames::initTestCase()
{
    // Stands in for the user's terminal: notes what it was asked to run, then
    // runs it, as a real one does.
    QVERIFY(writeScript(m_terminalBin.filePath("x-terminal-emulator"),
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                            + terminalRecord()
                            + "'\n[ \"$1\" = -e ] && shift\nexec \"$@\" </dev/null >/dev/null\n"));
}

void TestHostileNames::reachTheEncoderUnchanged_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("folder");  // the work folder, below a sandbox
    QTest::addColumn<QByteArray>("file");    // the video, inside the work folder
    QTest::addColumn<bool>("inTerminal");
    // The video named from the current folder rather than by its full path,
    // so that a name with a leading dash is an argument that starts with one.
    QTest::addColumn<bool>("relative");

    const QByteArray longFolder = QByteArray(199, 'd').append('/').repeated(19) + QByteArray(100, 'e');
    const QList<std::pair<const char *, QByteArray>> names = {
        {"spaces", "my holiday video.avi"},
        {"double quotes", "say \"cheese\".avi"},
        {"single quotes", "it's mine.avi"},
        {"command substitution", "$(touch canary).avi"},
        {"backticks", "`touch canary`.avi"},
        {"semicolon", "a; touch canary.avi"},
        {"ampersand and pipe", "a & touch canary | touch canary.avi"},
        {"newline", "first\nsecond.avi"},
        {"leading dash", "-y.avi"},
        {"non-ASCII UTF-8", "vid\xc3\xa9o \xe6\x97\xa5\xe6\x9c\xac.avi"},
        {"not UTF-8", "bad \xff\xfe bytes.avi"},
        {"255 bytes", QByteArray(251, 'n') + ".avi"},
    };
    for (bool inTerminal : {false, true}) {
        const char *how = inTerminal ? "in a terminal" : "directly";
        for (const auto &[label, name] : names)
            QTest::addRow("%s, %s", label, how) << name << name << inTerminal << name.startsWith('-');
        QTest::addRow("4000-byte path, %s", how) << longFolder << QByteArray("clip.avi") << inTerminal << false;
    }
    // clang-format on
}

void TestHostileNames::reachTheEncoderUnchanged()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, file);
    QFETCH(bool, inTerminal);
    QFETCH(bool, relative);

    // Anything a shell ran by mistake would leave its canary in the current folder.
    QTemporaryDir sandbox, record, encoderHome;
    QDir::setCurrent(sandbox.path());
    // Qt cannot name every byte string these folders hold; rm can.
    const auto removeSandbox = qScopeGuard([&] {
        QProcess::execute("rm", {"-rf", "--", sandbox.path()});
    });
    const QByteArray work = makeFolders(QFile::encodeName(sandbox.path()), folder);
    const QByteArray input = relative ? folder + '/' + file : work + '/' + file;
    touch(input);
    FakeEncoder encoder(encoderHome.path(), record.path());
    QFile::remove(QFile::decodeName(terminalRecord()));
    QCOMPARE(symlink(QFile::encodeName(encoder.path()).constData(), (work + "/ffmpeg").constData()),
             0);

    LaunchResult result;
    {
        ScopedEnv display("DISPLAY", inTerminal ? QByteArray(":99") : QByteArray());
        ScopedEnv path("PATH", inTerminal
                                   ? QFile::encodeName(m_terminalBin.path()) + ":/usr/bin:/bin"
                                   : qgetenv("PATH"));
        ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray());
        Job() = ConversionJob{work.toStdString(), input.toStdString(), "-r 30"};
        ConsoleLauncher launcher;
        result = Convert(Job(), launcher);
    }

    QCOMPARE(result.status, LaunchResult::Started);
    QVERIFY(encoder.waitForRecord());
    const QByteArrayList expected{work + "/ffmpeg", "-i", input, "-r", "30", work + "/output.avi"};
    QCOMPARE(encoder.recordedArguments(), expected);
    QFile terminal(QFile::decodeName(terminalRecord()));
    if (inTerminal) {
        QVERIFY2(terminal.open(QIODevice::ReadOnly), "the terminal never ran");
        const QByteArrayList asked = terminal.readAll().split('\0');
        QCOMPARE(asked.mid(0, 3), (QByteArrayList{"-e", "/bin/sh", "-c"}));
        QCOMPARE(asked.mid(5, expected.size()), expected);
    } else {
        QVERIFY2(!terminal.exists(), "a terminal ran with no desktop");
    }
    QVERIFY(!QFile::exists(sandbox.filePath("canary")));
    QVERIFY(!QFile::exists(QFile::decodeName(work + "/canary")));
}

QTEST_GUILESS_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
