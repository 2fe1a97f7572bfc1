// SPDX-License-Identifier: GPL-3.0-or-later
// Convert Video with the console launcher the program uses: opening a
// terminal is waited for away from the window, which keeps answering while
// terminals take their time, and when every terminal fails the message says
// which were tried and what each said, without an install hint.
#include <QtTest>

#include <QMessageBox>

#include <sys/file.h>
#include <unistd.h>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "ModalGuard.h"
#include "ScopedEnv.h"
#include "Scripts.h"
#include "Unit1.h"
#include "WhenShown.h"

class TestConvertPress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAnswersWhileTerminalsOpen();
    void namesEachTerminalTried();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_bin;
    // An X session that is not there and only the test's own tools on PATH:
    // the terminals the rows plant are all the launcher can find.
    std::vector<std::unique_ptr<ScopedEnv>> m_environment;
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

void TestConvertPress::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_bin = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_work->path()));
    // What the stand-in terminals and the fake encoder run, so that they say
    // nothing of their own that a message could show.
    for (const char *tool : {"mv", "flock", "cat", "true", "cut"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), m_bin->filePath(tool)));
    m_environment.push_back(std::make_unique<ScopedEnv>("DISPLAY", ":99"));
    m_environment.push_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", QByteArray()));
    m_environment.push_back(std::make_unique<ScopedEnv>("PATH", QFile::encodeName(m_bin->path())));
    Job() = ConversionJob{m_work->path().toStdString(), "/in.avi", "-r 30"};
}

void TestConvertPress::cleanup()
{
    // Back in the order they were set, so PATH is the test's own again.
    while (!m_environment.empty())
        m_environment.pop_back();
}

// Twenty presses while every terminal waits for the test's lock before it
// opens the console: the window's timer goes on firing, and once the lock
// goes, all twenty conversions start.
void TestConvertPress::windowAnswersWhileTerminalsOpen()
{
    QTemporaryDir record;
    FakeEncoder encoder(m_work->path(), record.path());
    const QByteArray lockPath = QFile::encodeName(record.filePath("lock"));
    const QByteArray started = QFile::encodeName(record.filePath("started"));
    const QString endedPath = record.filePath("ended");
    // As a terminal window does, it stays until its console has ended and
    // then closes without an error of its own, whatever the encoder in it
    // did: the twenty fake encoders share one record and some of them fail.
    // Were the console's status the terminal's, a console that had shown
    // itself and ended before the launcher looked would be taken for a
    // terminal that failed.
    QVERIFY(writeScript(m_bin->filePath("xterm"), "#!/bin/sh\nflock -s '" + lockPath
                                                      + "' true\necho x >> '" + started
                                                      + "'\nshift\n\"$@\" < /dev/null\necho x >> '"
                                                      + QFile::encodeName(endedPath) + "'\n"));
    // The terminals wait for as long as the test holds them, which on a
    // loaded machine may be longer than a terminal is given to open: the
    // time each has is the test's, ample for twenty presses.
    ConsoleLauncher launcher(std::chrono::seconds(30));
    TForm1 form;
    form.setLauncher(&launcher);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    whenShownSoon<QMessageBox>(&form, [](QMessageBox *box) {
        QTest::qFail(qPrintable("unexpected message: " + box->text()), __FILE__, __LINE__);
        box->accept();
    });
    // Taken after the form, so that a failure lets the terminals go before
    // the form, going, waits for their launches.
    const int lock = ::open(lockPath.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    QCOMPARE(::flock(lock, LOCK_EX), 0);

    int ticks = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&ticks] { ++ticks; });
    beat.start(20);
    QSignalSpy handled(&form, &TForm1::convertHandled);
    QWidget *convert = form.findChild<QWidget *>("Image4");
    for (int press = 0; press < 20; ++press) {
        const int before = ticks;
        QTest::mouseClick(convert, Qt::LeftButton);
        // The press has returned before any terminal could open its console.
        QCOMPARE(handled.count(), 0);
        // The window goes on: the timer fires again between presses.
        QTRY_VERIFY(ticks > before);
    }
    QCOMPARE(::flock(lock, LOCK_UN), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 20, 60000);
    QFile log(QFile::decodeName(started));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count('\n'), 20);

    // Every terminal has closed before the folders they run in go.
    const auto endedCount = [&endedPath] {
        QFile ended(endedPath);
        return ended.open(QIODevice::ReadOnly) ? int(ended.readAll().count('\n')) : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(endedCount(), 20, 60000);
}

void TestConvertPress::namesEachTerminalTried()
{
    QTemporaryDir record;
    FakeEncoder encoder(m_work->path(), record.path());
    QVERIFY(writeScript(
        m_bin->filePath("gnome-terminal"),
        "#!/bin/sh\necho '# Error creating terminal: The name org.gnome.Terminal was not provided' >&2\n"
        "echo 'by any .service files' >&2\nexit 1\n"));
    QVERIFY(writeScript(m_bin->filePath("xterm"),
                        "#!/bin/sh\nprintf 'xterm: Xt error: Can'\"'\"'t open display: "
                        "\\033]0;title\\007:99\\n' >&2\nexit 1\n"));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString text;
    whenShownSoon<QMessageBox>(&form, [&text](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    QSignalSpy handled(&form, &TForm1::convertHandled);
    QTest::mouseClick(form.findChild<QWidget *>("Image4"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 20000);
    QCOMPARE(
        text,
        "No terminal window could be opened to show the conversion, so it was not started.\n\n"
            + m_bin->filePath("gnome-terminal")
            + " ended with status 1 and said: # Error creating terminal: The name org.gnome.Terminal "
              "was not provided\n\n"
            + m_bin->filePath("xterm")
            + " ended with status 1 and said: xterm: Xt error: Can't open display: "
              "\\x1B]0;title\\x07:99");
    QVERIFY(!encoder.waitForRecord(500));
}

QTEST_MAIN(TestConvertPress)
#include "tst_convertpress.moc"
