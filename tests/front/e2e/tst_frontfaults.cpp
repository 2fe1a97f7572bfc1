// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeEncoder.h"
#include "FrontFixture.h"
#include "QualityPresets.h"

extern char **environ;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray said;  // standard error: the front's lines and FFmpeg's
    QByteArray out;
};

// A program started with raw byte arguments, so that names Qt cannot
// represent still go through unchanged, and with standard input from
// /dev/null, as the program starts the encoder when there is no terminal.
class Spawned
{
public:
    Spawned(const QByteArrayList &arguments, const QByteArray &scratch,
            const QByteArrayList &extraEnvironment = {})
        : m_out(scratch + ".out")
        , m_err(scratch + ".err")
    {
        std::vector<char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        QByteArrayList environment = extraEnvironment;
        for (char **entry = environ; *entry; ++entry)
            environment << *entry;
        std::vector<char *> envp;
        for (const QByteArray &entry : environment)
            envp.push_back(const_cast<char *>(entry.constData()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_out.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_err.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // A run a failed check left behind is ended, as the user would end it.
    ~Spawned()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Spawned(const Spawned &) = delete;
    Spawned &operator=(const Spawned &) = delete;

    Run wait()
    {
        Run run;
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        m_pid = -1;
        run.out = read(m_out);
        run.said = read(m_err);
        return run;
    }

    // What the program has said on its standard error so far.
    QByteArray said() const { return read(m_err); }

private:
    static QByteArray read(const QByteArray &path)
    {
        QFile file(QString::fromLocal8Bit(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray m_out, m_err;
    pid_t m_pid = -1;
};

Run run(const QByteArrayList &arguments, const QByteArray &scratch,
        const QByteArrayList &environment = {})
{
    return Spawned(arguments, scratch, environment).wait();
}

// The program's command for the front, preset 3.
QByteArrayList conversion(const QByteArray &input, const QByteArray &workFolder)
{
    return QByteArrayList{ENCODER_FRONT, "-i", input}
           + QByteArray::fromStdString(qualityPreset(3).options).split(' ')
           + QByteArrayList{workFolder + "/output.avi"};
}

QByteArray lastLine(const QByteArray &text)
{
    return text.trimmed().split('\n').last();
}

bool exists(const QByteArray &path)
{
    struct stat info
    {
    };
    return lstat(path.constData(), &info) == 0;
}

QByteArray makeFolder(const QByteArray &path, mode_t mode = 0755)
{
    if (mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        qFatal("cannot make %s", path.constData());
    chmod(path.constData(), mode);
    return path;
}

QByteArray copyOf(const QByteArray &from, const QByteArray &to, const QByteArray &scratch)
{
    const Run copied = run({"/bin/cp", from, to}, scratch);
    return copied.exitCode == 0 ? to : QByteArray();
}

// Takes the folder's lock as a conversion takes it: the lock file in the
// runtime folder named after the folder's device and number; -1 when it
// could not be taken.
int holdFolderLock(const QByteArray &folder)
{
    struct stat identity
    {
    };
    if (stat(folder.constData(), &identity) != 0)
        return -1;
    const QByteArray name = qgetenv("XDG_RUNTIME_DIR") + "/vexor-folder-lock-"
                            + QByteArray::number(qulonglong(identity.st_dev)) + "-"
                            + QByteArray::number(qulonglong(identity.st_ino));
    const int lock = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && flock(lock, LOCK_EX) != 0) {
        close(lock);
        return -1;
    }
    return lock;
}

}  // namespace

class TestFrontFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesReachFfmpegUnchanged_data();
    void namesReachFfmpegUnchanged();
    void faultsAreAnsweredAndNothingIsLost_data();
    void faultsAreAnsweredAndNothingIsLost();
    void twoConversionsAtOnce();

private:
    QByteArray m_root;      // readable by everyone, for the run as another user
    QByteArray m_clip;      // one second
    QByteArray m_longClip;  // long enough for two conversions to overlap
};

void TestFrontFaults::initTestCase()
{
    m_root =
        QFile::encodeName(QDir::temp().filePath("tst_frontfaults-" + QString::number(getpid())));
    makeFolder(m_root);
    // The folders' locks are kept here.
    QVERIFY(mkdir((m_root + "/runtime").constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", m_root + "/runtime");
    m_clip = m_root + "/clip.mp4";
    m_longClip = m_root + "/long clip.mp4";
    for (const auto &[clip, seconds] : {std::pair{m_clip, "1"}, std::pair{m_longClip, "6"}}) {
        // clang-format off
        const Run made = run({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                              QByteArray("testsrc2=s=320x240:r=25:d=") + seconds, "-f", "lavfi", "-i",
                              QByteArray("sine=f=440:d=") + seconds, "-pix_fmt", "yuv420p",
                              "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", clip},
                             m_root + "/make");
        // clang-format on
        QVERIFY2(made.exitCode == 0, made.said.constData());
    }
    chmod(m_clip.constData(), 0644);
    chmod(m_longClip.constData(), 0644);
}

void TestFrontFaults::cleanupTestCase()
{
    QProcess::execute("rm", {"-rf", "--", QFile::decodeName(m_root)});
}

void TestFrontFaults::namesReachFfmpegUnchanged_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("realFfmpeg");

    const QList<std::pair<const char *, QByteArray>> names = {
        {"spaces", "my holiday video.mp4"},
        {"double quotes", "say \"cheese\".mp4"},
        {"single quotes", "it's mine.mp4"},
        {"command substitution", "$(touch canary).mp4"},
        {"backticks", "`touch canary`.mp4"},
        {"semicolon ampersand pipe", "a; touch canary & b | c.mp4"},
        {"newline", "first\nsecond.mp4"},
        {"leading dash", "-y.mp4"},
        {"looks like an option value", "-vcodec xvid"},
        {"non-ASCII UTF-8", "vid\xc3\xa9o \xe6\x97\xa5\xe6\x9c\xac.mp4"},
        {"not UTF-8", "bad \xff\xfe bytes.mp4"},
        {"255 bytes", QByteArray(251, 'n') + ".mp4"},
    };
    for (const auto &[label, name] : names)
        QTest::addRow("%s", label) << name << false;
    for (const auto &[label, name] : names.mid(0, 11))
        QTest::addRow("%s, real FFmpeg", label) << name << true;
    // clang-format on
}

// The name is both the work folder's and the video's: the front must hand
// FFmpeg both paths as they are, and with the real FFmpeg a video comes out.
// A name with a leading dash is given from the current folder, so that the
// argument itself starts with the dash.
void TestFrontFaults::namesReachFfmpegUnchanged()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, realFfmpeg);

    QTemporaryDir scratch;
    const QByteArray sandbox = QFile::encodeName(scratch.path());
    const auto removeAll = qScopeGuard([&] {
        QProcess::execute("rm", {"-rf", "--", scratch.path()});
    });
    const QByteArray work = makeFolder(sandbox + '/' + name);
    QVERIFY(!copyOf(m_clip, work + '/' + name, sandbox + "/copy").isEmpty());
    const QByteArray input = name.startsWith('-') ? name + '/' + name : work + '/' + name;

    QByteArrayList environment;
    std::unique_ptr<FakeEncoder> recorder;
    if (!realFfmpeg) {
        makeFolder(sandbox + "/fake");
        makeFolder(sandbox + "/record");
        recorder = std::make_unique<FakeEncoder>(QFile::decodeName(sandbox + "/fake"),
                                                 QFile::decodeName(sandbox + "/record"));
        environment << "VEXOR_FFMPEG=" + QFile::encodeName(recorder->path());
    }
    QDir::setCurrent(scratch.path());
    const Run front = run(conversion(input, work), sandbox + "/front", environment);

    QVERIFY(!exists(sandbox + "/canary") && !exists(work + "/canary"));
    if (!realFfmpeg) {
        QVERIFY(recorder->waitForRecord());
        const QByteArrayList given = recorder->recordedArguments();
        // The source is handed over open, as the front opened it once.
        QVERIFY2(given.at(given.indexOf("-i") + 1).startsWith("/proc/self/fd/"),
                 given.join(' ').constData());
        // FFmpeg writes into a file the front made and hands over open,
        // put in place at the end; the format is told, as the name is gone.
        QVERIFY2(given.last().startsWith("/proc/self/fd/"), given.last().constData());
        QCOMPARE(given.mid(given.size() - 3, 2), (QByteArrayList{"-f", "avi"}));
        return;
    }
    QVERIFY2(front.exitCode == 0, front.said.constData());
    // Control characters and bytes that are not UTF-8 are shown, not sent.
    QByteArray shown = work;
    shown.replace("\n", "\\x0A").replace("\xff", "\\xFF").replace("\xfe", "\\xFE");
    QVERIFY2(front.said.contains("\nWritten " + shown + "/output.avi: "), front.said.constData());
    QCOMPARE(FrontFixture::handheldStreams(work + "/output.avi"),
             QString("mpeg4,XVID,320,240 mp3,48000"));
}

void TestFrontFaults::faultsAreAnsweredAndNothingIsLost_data()
{
    // clang-format off
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("answer");     // the front's last line, as a pattern
    QTest::addColumn<QByteArray>("cause");   // in what was said before it

    const QString failed = "^Failed: FFmpeg exited with status 1\\.$";
    // Refused from FFprobe's look, before anything is asked or written.
    QTest::newRow("input is not a video")
        << "not a video"
        << "^Not converted: \\S+/notes.avi is not a video: FFprobe finds no picture or sound in it\\. Nothing was "
           "written\\. Choose a video file, then convert again\\.$"
        << QByteArray("notes.avi is not a video");
    // With its format given, the file is left to FFmpeg, which says why not.
    QTest::newRow("input is not a video, its format given")
        << "not a video, -f" << failed << QByteArray("notes.avi: Invalid data found when processing input");
    QTest::newRow("input vanished") << "vanished" << failed << QByteArray("gone.mp4: No such file or directory");
    // The front's own answer: FFmpeg is not even started.
    QTest::newRow("output.avi is a folder")
        << "output folder" << "^\\S+/output.avi is not a file a video can replace \\(a folder\\)\\. It was "
                              "there before this run and is left in place\\.$"
        << QByteArray("is not a file a video can replace");
    // The front makes FFmpeg's file itself, and says why it cannot.
    QTest::newRow("work folder not writable")
        << "read-only folder" << "^Failed: no new file can be made beside \\S+/output.avi: Permission denied\\.$"
        << QByteArray("Permission denied");
    // clang-format on
}

void TestFrontFaults::faultsAreAnsweredAndNothingIsLost()
{
    QFETCH(QString, fault);
    QFETCH(QString, answer);
    QFETCH(QByteArray, cause);

    const QByteArray work = makeFolder(m_root + "/" + QFile::encodeName(fault).replace(' ', '-'));
    const auto removeAll = qScopeGuard([&] {
        QProcess::execute("rm", {"-rf", "--", QFile::decodeName(work)});
    });
    const QByteArray output = work + "/output.avi";
    QByteArray input = m_clip;
    QByteArrayList runAs;
    QByteArrayList command;
    if (fault.startsWith("not a video")) {
        input = work + "/notes.avi";
        QFile notes(QFile::decodeName(input));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are not moving pictures\n");
    } else if (fault == "vanished") {
        input = work + "/gone.mp4";
    } else if (fault == "output folder") {
        makeFolder(output);
        QFile mine(QFile::decodeName(output + "/mine.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
    } else if (fault == "read-only folder") {
        chmod(work.constData(), 0555);
        // Root writes anywhere; the user this guards is anyone else.
        if (geteuid() == 0)
            runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }

    command = conversion(input, work);
    if (fault == "not a video, -f")
        command = command.mid(0, 1) + QByteArrayList{"-f", "avi"} + command.mid(1);
    const Run front = run(runAs + command, m_root + "/front");
    QVERIFY2(front.exitCode != 0, front.said.constData());
    QVERIFY2(
        QRegularExpression(answer).match(QString::fromLocal8Bit(lastLine(front.said))).hasMatch(),
        front.said.constData());
    QVERIFY2(front.said.contains(cause), front.said.constData());

    if (fault == "output folder") {
        QVERIFY(QFileInfo(QFile::decodeName(output)).isDir());
        QVERIFY(exists(output + "/mine.txt"));
    } else {
        QVERIFY2(!exists(output), "a failed run left an output.avi of its own");
    }
}

// Two presses of Convert Video: both encoders are told to write the same
// output.avi. The second waits for the first, then finds its finished file
// and, with nobody to ask, leaves it alone; the file plays in full.
void TestFrontFaults::twoConversionsAtOnce()
{
    const QByteArray work = makeFolder(m_root + "/twice");
    // The folder is held as a conversion holds it until both fronts are seen
    // waiting for it: however the two starts fall, and however fast the
    // first would convert, they then take turns.
    int held = holdFolderLock(work);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([&held] {
        if (held >= 0)
            close(held);
        held = -1;
    });
    Spawned first(conversion(m_longClip, work), m_root + "/first");
    Spawned second(conversion(m_longClip, work), m_root + "/second");
    const QByteArray waiting = "waiting for it to finish";
    QTRY_VERIFY_WITH_TIMEOUT(first.said().contains(waiting) && second.said().contains(waiting),
                             30000);
    close(held);
    held = -1;
    const Run one = first.wait();
    const Run two = second.wait();

    QCOMPARE(QList<int>({one.exitCode, two.exitCode}).count(0), 1);
    const QByteArray loser = one.exitCode == 0 ? two.said : one.said;
    QVERIFY2(loser.contains("waiting for it to finish"), loser.constData());
    QVERIFY2(lastLine(loser).contains("was there before this run and is left in place."),
             loser.constData());
    QCOMPARE(FrontFixture::handheldStreams(work + "/output.avi"),
             QString("mpeg4,XVID,320,240 mp3,48000"));
    const Run frames =
        run({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", work + "/output.avi"},
            m_root + "/frames");
    QCOMPARE(frames.out.trimmed(), QByteArray("180"));
}

QTEST_GUILESS_MAIN(TestFrontFaults)
#include "tst_frontfaults.moc"
