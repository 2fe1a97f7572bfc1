// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up folder, kept as the system's bytes, and what Convert Video
// says when no terminal can show the conversion.
#include <QtTest>

#include <QMessageBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ConversionJob.h"
#include "EncoderCommand.h"
#include "Launcher.h"
#include "ModalGuard.h"
#include "RecordingLauncher.h"
#include "ScopedEnv.h"
#include "Scripts.h"
#include "Unit1.h"
#include "WhenShown.h"

namespace {

// The current folder as undecoded bytes, or empty if getcwd fails, as it does for a path that does
// not fit the buffer.
QByteArray currentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) ? QByteArray(buffer) : QByteArray();
}

// Byte names, written with the system's calls: Qt would decode them.
void makeEncoder(const QByteArray &folder)
{
    // mkdir fails on an existing folder, so each caller needs a new name under the shared m_dir.
    QVERIFY(mkdir(folder.constData(), 0755) == 0);
    QVERIFY(writeScript(folder + "/ffmpeg", "#!/bin/sh\nexit 0\n"));
}

}  // namespace

class TestWorkFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keepsTheFoldersBytes_data();
    void keepsTheFoldersBytes();
    void saysWhenNoTerminalOpens();

private:
    QTemporaryDir m_dir;
    QByteArray m_startedIn;
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

void TestWorkFolder::init()
{
    m_startedIn = currentFolder();
}

void TestWorkFolder::cleanup()
{
    QVERIFY(chdir(m_startedIn.constData()) == 0);
}

void TestWorkFolder::keepsTheFoldersBytes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("name");

    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the d
    // of "dir" would join \xff.
    QTest::newRow("a \\xff byte") << QByteArray("bad\xff" "dir");
    QTest::newRow("UTF-8") << QByteArray("vid\xc3\xa9o \xe6\x97\xa5\xe6\x9c\xac");
    QTest::newRow("spaces") << QByteArray("my converted videos");
    // clang-format on
}

void TestWorkFolder::keepsTheFoldersBytes()
{
    QFETCH(QByteArray, name);

    const QByteArray folder = QFile::encodeName(m_dir.path()) + '/' + name;
    makeEncoder(folder);
    // Removed by its bytes: QTemporaryDir would decode the name, and miss
    // a folder whose name is not UTF-8.
    const auto removeFolder = qScopeGuard([&] {
        // The script goes first, as rmdir removes only empty folders. The guard also runs when a
        // check below returns early.
        unlink((folder + "/ffmpeg").constData());
        rmdir(folder.constData());
    });
    QVERIFY(chdir(folder.constData()) == 0);

    // Built after chdir, because the form stores the current folder in the job during
    // construction.
    TForm1 form;
    QCOMPARE(QByteArray::fromStdString(Job().WorkFolder), currentFolder());
    QCOMPARE(QByteArray::fromStdString(Job().WorkFolder), folder);

    RecordingLauncher launcher;
    // Called directly with the recording launcher, so the path can be read back from the recorded
    // command.
    const LaunchResult result = Convert(Job(), launcher);
    QVERIFY2(result.started(), result.encoderPath.c_str());
    QCOMPARE(QByteArray::fromStdString(launcher.commands.at(0).encoderPath()), folder + "/ffmpeg");
}

void TestWorkFolder::saysWhenNoTerminalOpens()
{
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/desktop";
    makeEncoder(folder);
    QVERIFY(chdir(folder.constData()) == 0);
    QTemporaryDir empty;
    ScopedEnv display("DISPLAY", ":99");
    // PATH names an empty folder, so a search along it finds no terminal program.
    ScopedEnv path("PATH", QFile::encodeName(empty.path()));

    TForm1 form;  // with the console launcher the program uses
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString text;
    // Set up before the click, so that the box is read, saved as a picture and accepted when it
    // appears.
    whenShownSoon<QMessageBox>(&form, [&](QMessageBox *box) {
        text = box->text();
        // SCREENSHOT_DIR has to be a string literal, as QStringLiteral takes nothing else.
        const QString shots = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(shots);
        box->grab().save(shots + "/no-terminal-message.png");
        box->accept();
    });
    QSignalSpy handled(&form, &TForm1::convertHandled);
    QTest::mouseClick(form.findChild<QWidget *>("Image4"), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);
    // If no box appeared, text is still empty and this fails.
    QVERIFY2(text.contains("No terminal window could be opened"), qPrintable(text));
    QVERIFY2(text.contains("xterm") && text.contains("x-terminal-emulator"), qPrintable(text));
    QVERIFY2(text.contains("sudo apt-get install xterm"), qPrintable(text));
}

QTEST_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
