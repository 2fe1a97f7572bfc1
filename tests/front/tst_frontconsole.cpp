// What the user sees in the console during a conversion, through the real
// front and the real FFmpeg in a pseudo-terminal: the header with the
// source's facts, the progress line and the window's title on the way, FFmpeg's
// errors, and the last line, for every way a run ends. The same rows with
// the front's messages going to a pipe get plain lines, without carriage
// returns or escape sequences; the keyboard stays the terminal's.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QualityPresets.h"

namespace {

constexpr const char *Front = ENCODER_FRONT;

// The front in a pseudo-terminal of its own, its standard error to the
// terminal or to a pipe; what it writes is gathered from both.
class FrontInTerminal
{
public:
    FrontInTerminal(const QStringList &arguments, const QString &folder, bool errorToPipe)
    {
        std::vector<QByteArray> bytes{QByteArray(Front)};
        for (const QString &argument : arguments)
            bytes.push_back(QFile::encodeName(argument));
        std::vector<char *> argv;
        for (QByteArray &argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const QByteArray where = QFile::encodeName(folder);

        int error[2] = {-1, -1};
        if (errorToPipe && pipe2(error, O_CLOEXEC) != 0)
            return;
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        m_pid = forkpty(&m_master, nullptr, nullptr, &size);
        if (m_pid == 0) {
            if (errorToPipe)
                dup2(error[1], STDERR_FILENO);
            setenv("TERM", "xterm", 1);
            if (chdir(where.constData()) != 0)
                _exit(120);
            execv(argv[0], argv.data());
            _exit(121);
        }
        if (errorToPipe) {
            close(error[1]);
            m_error = error[0];
        }
    }

    ~FrontInTerminal()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int descriptor : {m_master, m_error}) {
            if (descriptor >= 0)
                close(descriptor);
        }
    }

    const QByteArray &said() const { return m_said; }
    void type(const QByteArray &keys) { QCOMPARE(write(m_master, keys.constData(), size_t(keys.size())), ssize_t(keys.size())); }

    bool waitFor(const QRegularExpression &pattern, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!pattern.match(QString::fromUtf8(m_said)).hasMatch()) {
            if (deadline.hasExpired() || !readSome(int(deadline.remainingTime())))
                return pattern.match(QString::fromUtf8(m_said)).hasMatch();
        }
        return true;
    }

    // The exit status, once everything said has been read.
    int finish()
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && readSome(int(deadline.remainingTime()))) {
        }
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_pid = -1;
        m_said.replace("\r\n", "\n");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    // False once both ends have nothing more to say, or nothing came in time.
    bool readSome(int timeoutMs)
    {
        pollfd watched[2] = {{m_master, POLLIN, 0}, {m_error, POLLIN, 0}};
        if (poll(watched, 2, qMax(timeoutMs, 0)) <= 0)
            return false;
        bool any = false;
        for (pollfd &channel : watched) {
            if (channel.fd < 0 || !(channel.revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t count = read(channel.fd, buffer, sizeof(buffer));
            if (count > 0) {
                m_said.append(buffer, count);
                any = true;
            } else if (channel.fd == m_error) {
                close(m_error);
                m_error = -1;
            }
        }
        return any || m_error >= 0;
    }

    int m_master = -1;
    int m_error = -1;
    pid_t m_pid = -1;
    QByteArray m_said;
};

QByteArray lastLine(const QByteArray &text)
{
    return text.trimmed().split('\n').last().trimmed();
}

// Every match of pattern's first group, in order.
QStringList allOf(const QByteArray &text, const char *pattern)
{
    QStringList found;
    auto matches = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (matches.hasNext())
        found << matches.next().captured(1);
    return found;
}

bool risesTo(const QStringList &percents, int highest)
{
    int previous = -1;
    for (const QString &percent : percents) {
        if (percent.toInt() < previous || percent.toInt() > highest)
            return false;
        previous = percent.toInt();
    }
    return true;
}

} // namespace

class TestFrontConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void endings_data();
    void endings();

private:
    QString makeClip(const QString &name, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_tmpfs;  // a small file system that fills up, when one could be mounted
};

void TestFrontConsole::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(Front), Front);
    makeClip("three.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-f", "lavfi", "-i",
                           "sine=f=440:d=3", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "2"});
    makeClip("long.mp4", {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=20", "-f", "lavfi", "-i",
                          "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"});
    // A bare MPEG-4 stream tells no length.
    makeClip("bare.m4v", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-c:v", "mpeg4", "-f", "m4v"});
    QFile notes(m_dir.filePath("notes.avi"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("these are notes, not a video\n");

    // A 256 KiB tmpfs fills at once; mounting it needs root.
    const QString tmpfs = m_dir.filePath("tmpfs");
    QDir().mkpath(tmpfs);
    if (mount("tmpfs", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, "size=256k") == 0)
        m_tmpfs = tmpfs;
}

void TestFrontConsole::cleanupTestCase()
{
    if (!m_tmpfs.isEmpty())
        umount2(QFile::encodeName(m_tmpfs).constData(), MNT_DETACH);
}

QString TestFrontConsole::makeClip(const QString &name, const QStringList &arguments)
{
    const QString clip = m_dir.filePath(name);
    QProcess make;
    make.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{clip});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        qFatal("cannot make %s: %s", qPrintable(name), make.readAllStandardError().constData());
    return clip;
}

void TestFrontConsole::endings_data()
{
    QTest::addColumn<bool>("pipe");        // the front's messages to a pipe
    QTest::addColumn<QString>("source");   // in the test's folder
    QTest::addColumn<QString>("action");   // "", "Ctrl+C", "q" or "disk full"
    QTest::addColumn<QString>("facts");    // the header's line about the source
    QTest::addColumn<QString>("shown");    // a line FFmpeg's messages must show, or ""
    QTest::addColumn<int>("highest");      // the highest percent shown; -1: none, the length is unknown
    QTest::addColumn<QString>("title");    // the last title
    QTest::addColumn<QString>("last");     // the last line, as a pattern
    QTest::addColumn<int>("status");

    const QString three = "0:03 long, 160x120 MPEG-4 video, stereo AAC sound";
    const QString twenty = "0:20 long, 320x240 MPEG-4 video, mono AAC sound";
    const QString written = "^Written \\S+/output.avi: \\d+ bytes, 3\\.\\d\\d s\\.$";
    const QString stopped = "^Stopped after \\d+\\.\\d\\d s; \\S+/output.avi holds the part converted so far\\.$";
    for (const bool pipe : {false, true}) {
        const char *to = pipe ? ", through a pipe" : ", in a terminal";
        QTest::newRow(QByteArray("good end") + to) << pipe << "three.mp4" << "" << three << "" << 100 << "Done"
                                                    << written << 0;
        QTest::newRow(QByteArray("failure") + to)
            << pipe << "notes.avi" << "" << "" << "notes.avi: Invalid data found when processing input" << -1
            << "Failed" << "^Failed: FFmpeg exited with status 1\\.$" << 1;
        QTest::newRow(QByteArray("Ctrl+C") + to) << pipe << "long.mp4" << "Ctrl+C" << twenty << "" << 99
                                                  << "Stopped" << stopped << 130;
        QTest::newRow(QByteArray("q") + to) << pipe << "long.mp4" << "q" << twenty << "" << 99 << "Stopped" << stopped
                                             << 0;
        QTest::newRow(QByteArray("disk full") + to)
            << pipe << "long.mp4" << "disk full" << twenty << "No space left on device" << 99 << "Failed"
            << "^Failed: FFmpeg exited with status 1\\. The disk is full\\. The unfinished \\S+/output.avi was removed\\.$"
            << 1;
        QTest::newRow(QByteArray("no duration") + to)
            << pipe << "bare.m4v" << "" << "length unknown, 160x120 MPEG-4 video, no sound" << "" << -1 << "Done"
            << "^Written \\S+/output.avi: \\d+ bytes, 3\\.\\d\\d s\\.$" << 0;
    }
}

void TestFrontConsole::endings()
{
    QFETCH(bool, pipe);
    QFETCH(QString, source);
    QFETCH(QString, action);
    QFETCH(QString, facts);
    QFETCH(QString, shown);
    QFETCH(int, highest);
    QFETCH(QString, title);
    QFETCH(QString, last);
    QFETCH(int, status);

    QString work = m_dir.filePath("work");
    if (action == "disk full") {
        if (m_tmpfs.isEmpty())
            QSKIP("a full disk is a 256 KiB tmpfs, and mounting one needs root with CAP_SYS_ADMIN");
        work = m_tmpfs;
    }
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString input = m_dir.filePath(source);
    // Read in real time, so that the progress is seen on the way.
    const QStringList arguments = QStringList{"-re", "-i", input}
        + QString::fromStdString(qualityPreset(3).options).split(' ', Qt::SkipEmptyParts)
        + QStringList{work + "/output.avi"};

    FrontInTerminal front(arguments, work, pipe);
    if (action == "Ctrl+C" || action == "q") {
        // Stopped on the way, past a fifth.
        QVERIFY2(front.waitFor(QRegularExpression(pipe ? "Converted 20 %" : "\\b2\\d %")), front.said().constData());
        front.type(action == "q" ? "q" : "\x03");
    }
    QCOMPARE(front.finish(), status);
    const QByteArray said = front.said();
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), status, lastLine(said).constData());

    // The header: the source and its facts, the target and its rates.
    QVERIFY2(said.contains("Source: " + QFile::encodeName(input) + "\n"), said.constData());
    if (!facts.isEmpty())
        QVERIFY2(said.contains("\n        " + facts.toUtf8() + "\n"), said.constData());
    QVERIFY2(said.contains("Target: " + QFile::encodeName(work) + "/output.avi\n"
                           "        320x240 at 30 fps, Xvid video at 150 kb/s, MP3 sound at 128 kb/s, 48000 Hz\n"),
             said.constData());
    QVERIFY2(said.contains("set VEXOR_FULL_REPORT=1 for its full report"), said.constData());
    // FFmpeg's own report is not shown, its errors are.
    QVERIFY2(!said.contains("Stream mapping:") && !said.contains("frame="), said.constData());
    if (!shown.isEmpty())
        QVERIFY2(said.contains(shown.toUtf8()), said.constData());

    const QByteArray shownLast = lastLine(said);
    QVERIFY2(QRegularExpression(last).match(QString::fromUtf8(shownLast)).hasMatch(), said.constData());

    const QStringList percents = pipe ? allOf(said, "\nConverted (\\d+) %: ") : allOf(said, "\\] +(\\d+) %  ");
    const QStringList titles = allOf(said, "\x1b\\]0;([^\x07]*)\x07");
    if (pipe) {
        QVERIFY2(!said.contains('\r') && !said.contains('\x1b'), said.constData());
        QVERIFY(titles.isEmpty());
    } else {
        QVERIFY2(!titles.isEmpty(), said.constData());
        QCOMPARE(titles.last(), title + " \u2013 Vexor Video Converter");
        // The title is set before the last line, never on it.
        QVERIFY(!shownLast.contains('\x1b'));
        const QStringList titlePercents = allOf(said, "\x1b\\]0;(\\d+) %");
        QVERIFY2(risesTo(titlePercents, 99), qPrintable(titlePercents.join(' ')));
    }
    if (highest < 0) {
        QVERIFY2(percents.isEmpty(), qPrintable(percents.join(' ')));
    } else {
        QVERIFY2(!percents.isEmpty() && risesTo(percents, highest), qPrintable(percents.join(' ')));
        QCOMPARE(percents.last() == "100", highest == 100);
        QVERIFY2(percents.size() >= 2, qPrintable(percents.join(' ')));
    }
    if (source == "bare.m4v")
        QVERIFY2(said.contains(pipe ? "\nConverted 0:03 of video.\n" : " converted  "), said.constData());
}

QTEST_GUILESS_MAIN(TestFrontConsole)
#include "tst_frontconsole.moc"
