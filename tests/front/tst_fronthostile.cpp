// The encoder front touches only what it made: a user's files that look
// like the front's, links planted or pointing elsewhere, files that appear or
// folders that move during a run, names with terminal sequences, and every
// way of stopping. Each row proves the user's files by checksum and inode
// before and after, through the real front and the real FFmpeg, in a
// pseudo-terminal as in a console window.
#include <QtTest>

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EncoderProcesses.h"
#include "PtyRun.h"
#include "QualityPresets.h"

namespace {

// The path of the program under test, set by the build as a quoted string.
constexpr const char *Front = ENCODER_FRONT;

// Checksum and inode of a file, or what else is there; "absent" for nothing.
QByteArray fingerprint(const QByteArray &path)
{
    // lstat looks at a link itself, not at what it points to, so a link replaced by a file, or by
    // another link, gives a different fingerprint.
    struct stat info {};
    if (lstat(path.constData(), &info) != 0)
        return "absent";
    const QByteArray inode = QByteArray::number(qulonglong(info.st_ino));
    if (S_ISLNK(info.st_mode)) {
        // readlink adds no closing zero and returns -1 on failure, so the text is built from the
        // returned length, held at 0 or above.
        char target[4096];
        const ssize_t length = readlink(path.constData(), target, sizeof(target));
        return "link " + inode + " -> " + QByteArray(target, int(qMax<ssize_t>(length, 0)));
    }
    // A folder is known by its inode alone; a change to what is in it does not show here.
    if (S_ISDIR(info.st_mode))
        return "folder " + inode;
    QFile file(QFile::decodeName(path));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    // The inode tells a file that was left alone from one that was replaced by a copy with the
    // same content. The first 16 hex digits of the checksum are enough to compare.
    return "file " + inode + " " + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray lastLine(const QByteArray &text)
{
    // Trimmed before the split, or the newline at the end would make the last line empty. The
    // second trim takes off a carriage return at the line's start, left from redrawing a line in
    // place.
    return text.trimmed().split('\n').last().trimmed();
}

// Everything in folder, by name; nothing for a folder that is not there.
QByteArrayList entriesOf(const QByteArray &folder)
{
    QByteArrayList found;
    // Hidden names and links that lead nowhere are listed too, so that a leftover partial file
    // cannot go unnoticed.
    const QDir::Filters all = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System;
    for (const QString &name : QDir(QFile::decodeName(folder)).entryList(all, QDir::Name))
        found << QFile::encodeName(name);
    // QDir's order by name need not be byte order. The expected names are sorted by bytes, so
    // these have to be as well.
    std::sort(found.begin(), found.end());
    return found;
}

// Returns the script's exit status, or a negative number when the shell could not be run or
// crashed; set-up steps are therefore compared with 0.
int shell(const QByteArray &script)
{
    return QProcess::execute("/bin/sh", {"-c", QString::fromLocal8Bit(script)});
}

} // namespace

// The clips are made once and then serve as input to the tests, while each test empties and uses
// folders of its own below m_root. The table-driven test runs the front in a pseudo-terminal and
// acts at a chosen moment; the two tests of waiting run a pair of fronts through overlap(),
// without a terminal.
class TestFrontHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void usersFilesAreKept_data();
    void usersFilesAreKept();
    void twoFoldersLinkedToOneTarget();
    void unlistableFolderIsLocked();
    void fatFolder();

private:
    QByteArray makeClip(const QByteArray &name, const QByteArrayList &arguments);
    QByteArrayList conversion(const QByteArray &input, const QByteArray &output, const QByteArrayList &before = {}) const;
    QByteArray freshFolder(const QByteArray &name);

    QByteArray m_root;       // readable by everyone, for a run as another user
    QByteArray m_shortClip;  // 2 s
    QByteArray m_longClip;   // 20 s, read in real time where something happens during a run
    QByteArray m_tagged;     // 2 s, with tags that read like FFmpeg's own lines
};

void TestFrontHostile::initTestCase()
{
    QVERIFY2(QFileInfo::exists(Front), Front);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/tst_fronthostile-XXXXXX";
    QVERIFY(mkdtemp(folder));
    m_root = folder;
    // mkdtemp gives the folder mode 0700. Without this the run as user 65534 in
    // unlistableFolderIsLocked() could not reach the clips or its output folder.
    chmod(m_root.constData(), 0755);
    m_shortClip = makeClip("short.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                                         "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac"});
    m_longClip = makeClip("long.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=20", "-f", "lavfi", "-i",
                                       "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"});
    // Made without a sound stream, so its row also converts a silent video with a preset that has
    // sound options.
    m_tagged = makeClip("tagged.mkv", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "mpeg4",
                                       "-metadata", "title=x\n  Duration: 10:00:00.00, start: 0.0",
                                       "-metadata", "comment=\n[q] command received. Exiting.\nExiting normally, received signal 2."});
}

void TestFrontHostile::cleanupTestCase()
{
    // Some tests take permissions away. They are given back first, or an ordinary user could not
    // delete what is inside a folder without them.
    shell("chmod -R u+rwx '" + m_root + "'; rm -rf '" + m_root + "'");
}

QByteArray TestFrontHostile::makeClip(const QByteArray &name, const QByteArrayList &arguments)
{
    const QByteArray clip = m_root + "/" + name;
    QStringList all{"-nostdin", "-v", "error", "-y"};
    for (const QByteArray &argument : arguments + QByteArrayList{clip})
        all << QString::fromUtf8(argument);
    QProcess make;
    make.start("ffmpeg", all);
    // Also true when ffmpeg could not be started. Without the clips no test means anything, so the
    // whole program is ended here.
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        qFatal("cannot make %s: %s", name.constData(), make.readAllStandardError().constData());
    // Readable by everyone whatever the umask, for the run as another user.
    chmod(clip.constData(), 0644);
    return clip;
}

// Puts the command together in FFmpeg's order, where position has meaning: options in before stand
// ahead of -i and so apply to the input, as -re and -t do. The preset's options are split at
// spaces, so none of them may contain one.
QByteArrayList TestFrontHostile::conversion(const QByteArray &input, const QByteArray &output,
                                            const QByteArrayList &before) const
{
    return QByteArrayList{Front} + before + QByteArrayList{"-i", input}
        + QByteArray::fromStdString(qualityPreset(3).options).split(' ') + QByteArrayList{output};
}

QByteArray TestFrontHostile::freshFolder(const QByteArray &name)
{
    const QByteArray folder = m_root + "/" + name;
    // The folder may be left from an earlier row with permissions missing, so they are restored
    // before it is deleted. On the first use there is nothing to chmod, and that complaint is
    // dropped.
    shell("chmod -R u+rwx '" + folder + "' 2>/dev/null; rm -rf '" + folder + "'; mkdir -p '" + folder + "'");
    return folder;
}

void TestFrontHostile::usersFilesAreKept_data()
{
    // {w}: the work folder, where output.avi is written; {x}: a folder
    // beside it; {pid}: the front's process number; {short}: a 2 s clip.
    QTest::addColumn<QByteArray>("setUp");     // shell, before the front starts
    QTest::addColumn<QByteArray>("input");     // empty: the long clip, read in real time
    QTest::addColumn<QByteArray>("options");   // before -i
    // Can also be "locked": the test itself then holds the folder's lock and acts once the front
    // says that it is waiting.
    QTest::addColumn<QByteArray>("when");      // question, running, or nothing
    QTest::addColumn<QByteArray>("action");    // at that moment: y, n, Ctrl+C, SIGINT, or shell
    QTest::addColumn<QByteArrayList>("kept");  // the user's files, proven unchanged
    QTest::addColumn<QByteArray>("said");      // the last line, a pattern
    // The front's exit status: 0 with a video written, even one cut short with q, 1 after the
    // answer no, and 130 for an interrupt, which is 128 plus signal 2.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("video");     // where a new video must be; empty for none
    QTest::addColumn<QByteArrayList>("entries");  // all of {w} afterwards

    // Three names of the form a partial file might take, one of them a folder, so that a clean-up
    // by pattern would be caught with either kind.
    const QByteArray mine = "printf mine > {w}/output.part-1.avi; printf mine2 > {w}/output.part-2024.avi; "
                            "mkdir {w}/output.part-7.avi";
    const QByteArrayList mineKept = {"{w}/output.part-1.avi", "{w}/output.part-2024.avi", "{w}/output.part-7.avi"};
    const QByteArrayList mineEntries = {"output.part-1.avi", "output.part-2024.avi", "output.part-7.avi"};
    // The duration is part of the pattern: the result of a 2 s clip must be reported as 2.00 to
    // 2.09 s.
    const QByteArray written = "^Written \\S+/output.avi: \\d+ bytes, 2\\.0\\d s\\.$";
    const QByteArray left = " \\S+/output.avi was there before this run and is left in place\\.$";

    QTest::newRow("the user's output.part-N.avi, answer no")
        << mine + "; cp {short} {w}/output.avi" << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("n") << mineKept + QByteArrayList{"{w}/output.avi"} << "^Not converted:" + left << 1
        << QByteArray() << mineEntries + QByteArrayList{"output.avi"};
    QTest::newRow("the user's output.part-N.avi, a new conversion")
        << mine << QByteArray("{short}") << QByteArray() << QByteArray() << QByteArray() << mineKept << written << 0
        << QByteArray("{w}/output.avi") << mineEntries + QByteArrayList{"output.avi"};
    // The source itself has a name like a partial file and lies beside the output. It must survive
    // as the input and as a bystander.
    QTest::newRow("the video chosen is output.part-5.avi")
        << QByteArray("cp {short} {w}/output.part-5.avi") << QByteArray("{w}/output.part-5.avi") << QByteArray()
        << QByteArray() << QByteArray() << QByteArrayList{"{w}/output.part-5.avi"} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi", "output.part-5.avi"};
    const QByteArray holiday = "mkdir -p {x}; cp {short} {x}/holiday.avi; printf a > {x}/holiday.part-1.avi; "
                               "printf b > {x}/holiday.part-2.avi; ln -s {x}/holiday.avi {w}/output.avi";
    const QByteArrayList holidayKept = {"{x}/holiday.avi", "{x}/holiday.part-1.avi", "{x}/holiday.part-2.avi",
                                        "{w}/output.avi"};
    QTest::newRow("output.avi links elsewhere, answer no")
        << holiday << QByteArray("{short}") << QByteArray() << QByteArray("question") << QByteArray("n")
        << holidayKept << "^Not converted:" + left << 1 << QByteArray() << QByteArrayList{"output.avi"};
    // The link stays in the list of kept files, so its inode and its target may not change. The
    // video has to arrive in holiday.avi behind it, which is therefore not in the list.
    QTest::newRow("output.avi links elsewhere, answer yes")
        << holiday << QByteArray("{short}") << QByteArray() << QByteArray("question") << QByteArray("y")
        << QByteArrayList{"{x}/holiday.part-1.avi", "{x}/holiday.part-2.avi", "{w}/output.avi"} << written << 0
        << QByteArray("{x}/holiday.avi") << QByteArrayList{"output.avi"};
    // The links can be planted only now, since their names contain the front's process number. The
    // script's output is typed as the answer, so echo y both confirms and makes sure that the
    // links are there first. An unchanged victim shows that nothing was written through them.
    QTest::newRow("links planted at partial names during the question")
        << QByteArray("printf victim > {x}/victim; cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray()
        << QByteArray("question")
        << QByteArray("for n in '' -0 -1; do ln -s {x}/victim {w}/output.part-{pid}$n.avi; done; echo y")
        << QByteArrayList{"{x}/victim"} << written << 0 << QByteArray("{w}/output.avi")
        << QByteArrayList{"output.avi", "output.part-{pid}-0.avi", "output.part-{pid}-1.avi", "output.part-{pid}.avi"};
    // -re reads the 20 s clip at its own pace, which leaves time to act. The action prints
    // nothing, so the test types q afterwards and the run ends early, with status 0.
    QTest::newRow("output.avi appears during the run")
        << QByteArray() << QByteArray() << QByteArray("-re") << QByteArray("running")
        << QByteArray("printf theirs > {w}/output.avi") << QByteArrayList{}
        << QByteArray("^Stopped after \\d+\\.\\d\\d s; \\S+/output-new.avi holds the part converted so far\\. "
                      "\\S+/output.avi appeared or changed during the conversion and is left as it is\\.$")
        << 0 << QByteArray("{w}/output-new.avi") << QByteArrayList{"output-new.avi", "output.avi"};
    // ESC [ c asks a terminal to identify itself, and the answer would arrive as if typed. The
    // shell's printf makes the byte from \033, while the input and the lists carry it directly.
    QTest::newRow("a terminal query in a name")
        << QByteArray("cp {short} \"{w}/$(printf 'a\\033[cb').mp4\"") << QByteArray("{w}/a\033[cb.mp4")
        << QByteArray() << QByteArray() << QByteArray() << QByteArrayList{"{w}/a\033[cb.mp4"} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"a\033[cb.mp4", "output.avi"};
    // No entries are expected because {w} is gone by then, and entriesOf() gives an empty list for
    // a missing folder. The video is looked for under the new name.
    QTest::newRow("the work folder renamed during the run")
        << QByteArray() << QByteArray() << QByteArray("-re") << QByteArray("running") << QByteArray("mv {w} {w}-moved")
        << QByteArrayList{}
        << QByteArray("^Stopped after \\d+\\.\\d\\d s; \\S+-moved/output.avi holds the part converted so far\\. "
                      "The folder was renamed during the conversion\\.$")
        << 0 << QByteArray("{w}-moved/output.avi") << QByteArrayList{};
    // Sent to the one process and not through the terminal, so FFmpeg gets no signal from the
    // keyboard. The part converted is kept, yet the status is 130, unlike the 0 after q.
    QTest::newRow("SIGINT to the front alone")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray() << QByteArray("-y -re") << QByteArray("running")
        << QByteArray("SIGINT") << QByteArrayList{}
        << QByteArray("^Stopped after \\d+\\.\\d\\d s; \\S+/output.avi holds the part converted so far\\.$") << 130
        << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};
    QTest::newRow("Ctrl+C at the question")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("Ctrl+C") << QByteArrayList{"{w}/output.avi"}
        << "^Not converted: stopped by signal 2 before the conversion began\\." + left << 130 << QByteArray()
        << QByteArrayList{"output.avi"};
    // -y takes the question away, so the front goes on to the lock, which the test holds until the
    // run is over.
    QTest::newRow("Ctrl+C while waiting for the folder")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray("-y") << QByteArray("locked")
        << QByteArray("Ctrl+C") << QByteArrayList{"{w}/output.avi"}
        << "^Not converted: stopped by signal 2 before the conversion began\\." + left << 130 << QByteArray()
        << QByteArrayList{"output.avi"};
    // Root can read the file in spite of mode 000, so the row meets its case when the tests run as
    // an ordinary user.
    QTest::newRow("the user's output.avi cannot be read, yes")
        << QByteArray("cp {short} {w}/output.avi; chmod 000 {w}/output.avi") << QByteArray("{short}")
        << QByteArray("-y") << QByteArray() << QByteArray() << QByteArrayList{} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};
    // The 2 s in the expected line shows that neither the 10 hours in the title nor the words
    // about exiting in the comment were taken for FFmpeg's own.
    QTest::newRow("tags that read like FFmpeg's lines")
        << QByteArray() << QByteArray("{tagged}") << QByteArray() << QByteArray() << QByteArray() << QByteArrayList{}
        << written << 0 << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};
}

void TestFrontHostile::usersFilesAreKept()
{
    QFETCH(QByteArray, setUp);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, when);
    QFETCH(QByteArray, action);
    QFETCH(QByteArrayList, kept);
    QFETCH(QByteArray, said);
    QFETCH(int, status);
    QFETCH(QByteArray, video);
    QFETCH(QByteArrayList, entries);

    const QByteArray work = freshFolder("work");
    const QByteArray other = freshFolder("other");
    // The renaming row leaves this folder behind, and freshFolder() does not know of it. If it
    // still existed, mv would put the work folder inside it.
    shell("rm -rf '" + work + "-moved'");
    // Works on a copy of the text. The process number is 0 until the front has started, so {pid}
    // has meaning in the action and in entries, not in setUp or kept.
    const auto fill = [&](QByteArray text, pid_t pid) {
        return text.replace("{w}", work).replace("{x}", other)
            .replace("{short}", m_shortClip).replace("{tagged}", m_tagged).replace("{pid}", QByteArray::number(pid));
    };
    QCOMPARE(shell(fill(setUp, 0)), 0);
    QMap<QByteArray, QByteArray> before;
    // Stored under the name with its placeholder, which is also how it is looked up after the run.
    // A file missing at this point is recorded as "absent" and has to stay so.
    for (const QByteArray &file : kept)
        before[file] = fingerprint(fill(file, 0));

    // Another conversion's lock, held here.
    int held = -1;
    if (when == "locked") {
        // The lock is on the folder itself, through a descriptor opened for reading. It lasts
        // until the descriptor is closed, after the front has ended.
        held = open(work.constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(held >= 0 && flock(held, LOCK_EX) == 0);
    }
    // Splitting an empty text gives one empty argument, not none, and the front would receive it
    // as an option.
    const QByteArrayList before_ = options.isEmpty() ? QByteArrayList{} : options.split(' ');
    PtyRun console(conversion(input.isEmpty() ? m_longClip : fill(input, 0), work + "/output.avi", before_), work);
    const pid_t front = console.pid();
    // The text that shows the moment has come. The question is awaited with its closing space, so
    // the answer is not typed into a half-written prompt.
    const QByteArray at = when == "question" ? "Overwrite? [y/N] " : when == "locked" ? "waiting for it to finish"
                                                                                    : QByteArray();
    if (!at.isEmpty())
        QVERIFY2(console.waitFor(at), console.said().constData());
    if (when == "running") {
        QTRY_VERIFY_WITH_TIMEOUT(!encodersWritingInto(QFile::decodeName(work)).isEmpty(), 10000);
        // An encoder that has started may not have written anything yet; a second more gives it
        // some video to keep.
        QTest::qWait(1000);
    }
    if (action == "y" || action == "n") {
        QVERIFY(console.type(action + "\n"));
    } else if (action == "Ctrl+C") {
        // The byte that Ctrl+C sends, without a newline. The terminal turns it into SIGINT for the
        // processes in its foreground.
        QVERIFY(console.type("\x03"));
    } else if (action == "SIGINT") {
        QCOMPARE(::kill(console.pid(), SIGINT), 0);
    } else if (!action.isEmpty()) {
        QProcess script;
        // Not through shell(), because what the script prints is needed: it becomes the answer
        // that is typed, with echo's newline included.
        script.start("/bin/sh", {"-c", QString::fromLocal8Bit(fill(action, console.pid()))});
        QVERIFY(script.waitForFinished());
        QCOMPARE(script.exitCode(), 0);
        const QByteArray answer = script.readAllStandardOutput();
        if (!answer.isEmpty())
            QVERIFY(console.type(answer));
        else if (when == "running")
            QVERIFY(console.type("q"));  // the run ends here, keeping what it has
    }
    const int ended = console.finish();
    if (held >= 0)
        close(held);
    const QByteArray &text = console.said();
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), ended, lastLine(text).constData());

    // Only the last line is matched; the whole output is shown if it does not fit.
    QVERIFY2(QRegularExpression(QString::fromUtf8(said)).match(QString::fromUtf8(lastLine(text))).hasMatch(),
             text.constData());
    QCOMPARE(ended, status);
    // The front's own lines send nothing to the terminal: no escape in them.
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("Running: ") || line == lastLine(text))
            QVERIFY2(!line.contains('\033'), line.constData());
    }
    for (const QByteArray &file : kept)
        QCOMPARE(fingerprint(fill(file, 0)), before[file]);
    if (!video.isEmpty()) {
        QProcess probe;
        // FFprobe gives mpeg4 as the codec of Xvid video too, and csv=p=0 leaves that bare word as
        // its output.
        probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                                "-of", "csv=p=0", QFile::decodeName(fill(video, 0))});
        QVERIFY(probe.waitForFinished());
        QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("mpeg4"));
    }
    // The list is complete, so a partial file left behind under any name fails here. {pid} now
    // stands for the real process number.
    QByteArrayList expected;
    for (const QByteArray &entry : entries)
        expected << fill(entry, front);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(entriesOf(work), expected);
}

// A conversion that has to wait for another, by its lines: FFmpeg of the
// first is running when the second starts.
struct Overlap
{
    // -1 is no status a program can return. It remains when the first encoder did not appear in
    // time, and it also stands for a crash.
    int first = -1;
    int second = -1;
    QByteArray firstSaid;
    QByteArray secondSaid;
};

Overlap overlap(const QByteArrayList &first, const QByteArrayList &second, const QByteArray &folder,
                const QStringList &runAs = {})
{
    const auto start = [&](QProcess &process, const QByteArrayList &command) {
        // With runAs the program started is its first word, and the front becomes one of the
        // arguments.
        QStringList all = runAs;
        for (const QByteArray &argument : command)
            all << QFile::decodeName(argument);
        process.setWorkingDirectory(QFile::decodeName(folder));
        // There is no terminal to answer on, so the callers pass -y.
        process.setStandardInputFile(QProcess::nullDevice());
        // start() takes the list by reference, so the program's name has already been removed from
        // it when the arguments are read.
        process.start(all.takeFirst(), all);
    };
    QProcess one;
    QProcess two;
    start(one, first);
    Overlap result;
    // If no encoder writes into the folder within 10 s, the second conversion is never started:
    // without an overlap there would be nothing to wait for. Leaving here destroys the first
    // QProcess, which kills its program.
    if (!QTest::qWaitFor([&] { return !encodersWritingInto(QFile::decodeName(folder)).isEmpty(); }, 10000))
        return result;
    start(two, second);
    one.waitForFinished(60000);
    two.waitForFinished(60000);
    result.first = one.exitStatus() == QProcess::NormalExit ? one.exitCode() : -1;
    result.second = two.exitStatus() == QProcess::NormalExit ? two.exitCode() : -1;
    result.firstSaid = one.readAllStandardError();
    result.secondSaid = two.readAllStandardError();
    return result;
}

// A/output.avi links to B/output.avi: a conversion in A writes into B, so
// it waits for B's conversion, and neither touches the other's file.
void TestFrontHostile::twoFoldersLinkedToOneTarget()
{
    const QByteArray a = freshFolder("a");
    const QByteArray b = freshFolder("b");
    QCOMPARE(shell("cp '" + m_shortClip + "' " + b + "/output.avi && ln -s " + b + "/output.avi " + a + "/output.avi"), 0);
    const QByteArray link = fingerprint(a + "/output.avi");

    // The first takes about 3 s, as -re reads 3 s of video in real time. That is long enough for
    // the second, which writes to B through the link in A, to find the folder taken.
    const Overlap run = overlap(conversion(m_longClip, b + "/output.avi", {"-y", "-re", "-t", "3"}),
                                conversion(m_shortClip, a + "/output.avi", {"-y"}), b);
    QVERIFY2(run.first == 0, run.firstSaid.constData());
    QVERIFY2(run.second == 0, run.secondSaid.constData());
    QVERIFY2(run.secondSaid.contains("waiting for it to finish"), run.secondSaid.constData());
    // The link must still be the same link: writing through it may not put a plain file in its
    // place.
    QCOMPARE(fingerprint(a + "/output.avi"), link);
    QCOMPARE(entriesOf(a), QByteArrayList{"output.avi"});
    QCOMPARE(entriesOf(b), QByteArrayList{"output.avi"});
    // The later conversion, A's, is what B's output.avi holds.
    QProcess probe;
    // Length tells the two results apart: 3 s from the first conversion, 2 s from the second. A
    // tolerance of 0.2 s allows for whole frames and sound packets without mixing them up.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                            QFile::decodeName(b + "/output.avi")});
    QVERIFY(probe.waitForFinished());
    QVERIFY2(qAbs(probe.readAllStandardOutput().trimmed().toDouble() - 2.0) < 0.2, "not the 2 s conversion");
}

// A folder the user may write into but not list is locked all the same.
void TestFrontHostile::unlistableFolderIsLocked()
{
    const QByteArray folder = freshFolder("unlistable");
    // Mode 0333 allows entering and creating files but not reading, so opening the folder for
    // reading, the usual way to a descriptor for flock, is refused.
    chmod(folder.constData(), 0333);
    // Root lists everything; the user this guards is anyone else.
    QStringList runAs;
    // Root is not bound by the mode, so both fronts are run as user 65534. XDG_RUNTIME_DIR is
    // removed because it would still name a folder belonging to root.
    if (geteuid() == 0)
        runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                 "/usr/bin/env", "-u", "XDG_RUNTIME_DIR"};
    const QByteArray output = folder + "/output.avi";
    const Overlap run = overlap(conversion(m_longClip, output, {"-y", "-re", "-t", "3"}),
                                conversion(m_shortClip, output, {"-y"}), folder, runAs);
    QVERIFY2(run.first == 0, run.firstSaid.constData());
    QVERIFY2(run.second == 0, run.secondSaid.constData());
    // Both outputs are searched, since either front might have given up on the lock and gone on
    // without it.
    QVERIFY2(!(run.firstSaid + run.secondSaid).contains("cannot be locked"), run.secondSaid.constData());
    QVERIFY2(run.secondSaid.contains("waiting for it to finish"), run.secondSaid.constData());
    // Must come before the check below: an ordinary user could not list the folder, and the list
    // would come back empty.
    chmod(folder.constData(), 0755);
    QCOMPARE(entriesOf(folder), QByteArrayList{"output.avi"});
}

// A USB stick or the handheld itself: FAT has no unnamed files and no
// links, so the partial gets a name, made new; the user's files that look
// like it stay as they are.
void TestFrontHostile::fatFolder()
{
    if (geteuid() != 0 || QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin"}).isEmpty())
        QSKIP("a FAT folder is a loop mount, which needs root and mkfs.vfat (dosfstools)");
    const QByteArray image = m_root + "/fat.img";
    const QByteArray fat = freshFolder("fat");
    QCOMPARE(shell("truncate -s 16M " + image + " && /usr/sbin/mkfs.vfat " + image + " >/dev/null"), 0);
    // A machine may have root and mkfs.vfat and still refuse loop mounts, as containers often do;
    // that is a reason to skip, not a failure.
    if (shell("mount -o loop " + image + " " + fat + " 2>/dev/null") != 0)
        QSKIP("no loop device to mount a FAT image on here");
    // Runs on every way out from here, a failed check included. Otherwise cleanupTestCase() would
    // meet a folder that is still mounted and could not remove it.
    const auto unmount = qScopeGuard([&] { shell("umount " + fat); });
    QCOMPARE(shell("printf mine > " + fat + "/output.part-1.avi"), 0);
    const QByteArray mine = fingerprint(fat + "/output.part-1.avi");

    // The order matters: the first run finds no output.avi and creates it, the second has to
    // replace it and needs -y, as nobody answers a question here.
    for (const QByteArrayList &options : {QByteArrayList{}, QByteArrayList{"-y"}}) {
        PtyRun console(conversion(m_shortClip, fat + "/output.avi", options), fat);
        const int ended = console.finish();
        QVERIFY2(ended == 0, console.said().constData());
        QVERIFY2(lastLine(console.said()).startsWith("Written " + fat + "/output.avi: "), console.said().constData());
        // The extra brackets keep the comma between the names from being read as one between the
        // macro's arguments.
        QCOMPARE(entriesOf(fat), (QByteArrayList{"output.avi", "output.part-1.avi"}));
        QCOMPARE(fingerprint(fat + "/output.part-1.avi"), mine);
    }
}

// QProcess and the waiting with qWaitFor need an application object, though no window system.
QTEST_GUILESS_MAIN(TestFrontHostile)
#include "tst_fronthostile.moc"
