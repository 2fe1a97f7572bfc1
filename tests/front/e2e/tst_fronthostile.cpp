// SPDX-License-Identifier: GPL-3.0-or-later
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

constexpr const char *Front = ENCODER_FRONT;

// Inode, checksum, mode and modification time of a file, or what else is
// there; "absent" for nothing.
QByteArray fingerprint(const QByteArray &path)
{
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0)
        return "absent";
    const QByteArray inode = QByteArray::number(qulonglong(info.st_ino));
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = readlink(path.constData(), target, sizeof(target));
        return "link " + inode + " -> " + QByteArray(target, int(qMax<ssize_t>(length, 0)));
    }
    if (S_ISDIR(info.st_mode))
        return "folder " + inode;
    // A FIFO is never opened: it would wait for a writer.
    if (!S_ISREG(info.st_mode))
        return "mode " + QByteArray::number(info.st_mode, 8) + " " + inode;
    QFile file(QFile::decodeName(path));
    const QByteArray content =
        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    return "file " + inode + " "
           + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16)
           + " mode " + QByteArray::number(info.st_mode & 07777, 8) + " mtime "
           + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + "."
           + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

QByteArray lastLine(const QByteArray &text)
{
    return text.trimmed().split('\n').last().trimmed();
}

// Everything in folder, by name; nothing for a folder that is not there.
QByteArrayList entriesOf(const QByteArray &folder)
{
    QByteArrayList found;
    const QDir::Filters all = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System;
    for (const QString &name : QDir(QFile::decodeName(folder)).entryList(all, QDir::Name))
        found << QFile::encodeName(name);
    std::sort(found.begin(), found.end());
    return found;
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

int shell(const QByteArray &script)
{
    return QProcess::execute("/bin/sh", {"-c", QString::fromLocal8Bit(script)});
}

}  // namespace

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
    void anotherUsersLockFolder();
    void fatFolder();
    void killedFrontsPartialOnFat_data();
    void killedFrontsPartialOnFat();
    void forgedRecordsOnFat_data();
    void forgedRecordsOnFat();
    void sameFileOnFat_data();
    void sameFileOnFat();
    void umaskAndLongNames_data();
    void umaskAndLongNames();
    void outputChangedAtTheLastMoment_data();
    void outputChangedAtTheLastMoment();

private:
    QByteArray makeClip(const QByteArray &name, const QByteArrayList &arguments);
    QByteArrayList conversion(const QByteArray &input, const QByteArray &output,
                              const QByteArrayList &before = {}) const;
    QByteArray freshFolder(const QByteArray &name, const QByteArray &in = {});
    void mountFat();
    bool remountFat();

    QByteArray m_root;       // readable by everyone, for a run as another user
    QByteArray m_shortClip;  // 2 s
    QByteArray m_longClip;   // 20 s, read in real time where something happens during a run
    QByteArray m_tagged;     // 2 s, with tags that read like FFmpeg's own lines
    QByteArray m_fat;        // a FAT file system mounted here; empty when none could be
    QByteArray m_fatKind;
    QByteArray m_exfat;      // exFAT through exfat-fuse; empty when none could be mounted
    QByteArray m_exfatLoop;  // the loop device it is on, made here
};

void TestFrontHostile::initTestCase()
{
    QVERIFY2(QFileInfo::exists(Front), Front);
    char folder[] = "/tmp/tst_fronthostile-XXXXXX";
    QVERIFY(mkdtemp(folder));
    m_root = folder;
    chmod(m_root.constData(), 0755);
    // The records of named partials go here, not into the user's home, and
    // the folders' locks here.
    qputenv("XDG_STATE_HOME", m_root + "/state");
    QVERIFY(mkdir((m_root + "/runtime").constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", m_root + "/runtime");
    mountFat();
    m_shortClip =
        makeClip("short.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi",
                               "-i", "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac"});
    m_longClip =
        makeClip("long.mp4", {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=20", "-f", "lavfi",
                              "-i", "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"});
    m_tagged = makeClip(
        "tagged.mkv",
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "mpeg4", "-metadata",
         "title=x\n  Duration: 10:00:00.00, start: 0.0", "-metadata",
         "comment=\n[q] command received. Exiting.\nExiting normally, received signal 2."});
}

void TestFrontHostile::cleanupTestCase()
{
    if (!m_fat.isEmpty())
        shell("umount " + m_fat);
    if (!m_exfat.isEmpty())
        shell("umount " + m_exfat);
    if (!m_exfatLoop.isEmpty())
        shell("losetup -d " + m_exfatLoop);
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
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        qFatal("cannot make %s: %s", name.constData(), make.readAllStandardError().constData());
    chmod(clip.constData(), 0644);
    return clip;
}

QByteArrayList TestFrontHostile::conversion(const QByteArray &input, const QByteArray &output,
                                            const QByteArrayList &before) const
{
    return QByteArrayList{Front} + before + QByteArrayList{"-i", input}
           + QByteArray::fromStdString(qualityPreset(3).options).split(' ')
           + QByteArrayList{output};
}

// A FAT file system (a USB stick, the handheld) has no unnamed files: there
// the front's partial gets a name. The kernel's vfat by a loop device where
// there is one, else fusefat, the same format through FUSE.
void TestFrontHostile::mountFat()
{
    const QByteArray image = m_root + "/fat.img";
    const QByteArray mountPoint = m_root + "/fat";
    if (shell("mkdir " + mountPoint + " && truncate -s 64M " + image + " && /usr/sbin/mkfs.vfat "
              + image + " >/dev/null")
        != 0)
        return;
    if (geteuid() == 0 && shell("mount -o loop " + image + " " + mountPoint + " 2>/dev/null") == 0)
        m_fatKind = "vfat";
    else if (shell("fusefat -o rw+ " + image + " " + mountPoint + " >/dev/null 2>&1") == 0)
        m_fatKind = "fusefat";
    else
        return;
    m_fat = mountPoint;
    qInfo("FAT folders through %s", m_fatKind.constData());
    // exFAT, as on most sticks: FUSE gives every spelling of a name a number
    // of its own. exfat-fuse run by root wants a block device: a loop device.
    const QByteArray exfatImage = m_root + "/exfat.img";
    const QByteArray exfatPoint = m_root + "/exfat";
    if (shell("mkdir " + exfatPoint + " && truncate -s 64M " + exfatImage
              + " && /usr/sbin/mkfs.exfat " + exfatImage + " >/dev/null 2>&1")
        != 0)
        return;
    QByteArray device = exfatImage;
    if (geteuid() == 0) {
        QProcess loop;
        loop.start("losetup", {"-f", "--show", QFile::decodeName(exfatImage)});
        if (!loop.waitForFinished(10000) || loop.exitCode() != 0)
            return;
        device = m_exfatLoop = loop.readAllStandardOutput().trimmed();
    }
    if (shell("/usr/sbin/mount.exfat-fuse " + device + " " + exfatPoint + " >/dev/null 2>&1") == 0)
        m_exfat = exfatPoint;
}

// Unmounts the FAT file system and mounts it again, as a stick unplugged
// and plugged in again; whether it is mounted again.
bool TestFrontHostile::remountFat()
{
    const QByteArray image = m_root + "/fat.img";
    if (shell("umount " + m_fat) != 0)
        return false;
    if (m_fatKind == "vfat")
        return shell("mount -o loop " + image + " " + m_fat) == 0;
    return shell("fusefat -o rw+ " + image + " " + m_fat + " >/dev/null 2>&1") == 0;
}

QByteArray TestFrontHostile::freshFolder(const QByteArray &name, const QByteArray &in)
{
    const QByteArray folder = (in.isEmpty() ? m_root : in) + "/" + name;
    shell("chmod -R u+rwx '" + folder + "' 2>/dev/null; rm -rf '" + folder + "'; mkdir -p '"
          + folder + "'");
    return folder;
}

void TestFrontHostile::usersFilesAreKept_data()
{
    // clang-format off
    // {w}: the work folder, where output.avi is written; {x}: a folder
    // beside it; {pid}: the front's process number; {short}: a 2 s clip.
    QTest::addColumn<QByteArray>("setUp");     // shell, before the front starts
    QTest::addColumn<QByteArray>("input");     // empty: the long clip, read in real time
    QTest::addColumn<QByteArray>("options");   // before -i
    QTest::addColumn<QByteArray>("when");      // question, running (video converted), or nothing
    QTest::addColumn<QByteArray>("action");    // at that moment: y, n, Ctrl+C, SIGINT, or shell
    QTest::addColumn<QByteArrayList>("kept");  // the user's files, proven unchanged
    QTest::addColumn<QByteArray>("said");      // the last line, a pattern
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("video");     // where a new video must be; empty for none
    QTest::addColumn<QByteArrayList>("entries");  // all of {w} afterwards

    const QByteArray mine = "printf mine > {w}/output.part-1.avi; printf mine2 > {w}/output.part-2024.avi; "
                            "mkdir {w}/output.part-7.avi";
    const QByteArrayList mineKept = {"{w}/output.part-1.avi", "{w}/output.part-2024.avi", "{w}/output.part-7.avi"};
    const QByteArrayList mineEntries = {"output.part-1.avi", "output.part-2024.avi", "output.part-7.avi"};
    const QByteArray written = "^Written \\S+/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\.$";
    const QByteArray left = " \\S+/output.avi was there before this run and is left in place\\.$";

    QTest::newRow("the user's output.part-N.avi, answer no")
        << mine + "; cp {short} {w}/output.avi" << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("n") << mineKept + QByteArrayList{"{w}/output.avi"} << "^Not converted:" + left << 1
        << QByteArray() << mineEntries + QByteArrayList{"output.avi"};
    QTest::newRow("the user's output.part-N.avi, a new conversion")
        << mine << QByteArray("{short}") << QByteArray() << QByteArray() << QByteArray() << mineKept << written << 0
        << QByteArray("{w}/output.avi") << mineEntries + QByteArrayList{"output.avi"};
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
    QTest::newRow("output.avi links elsewhere, answer yes")
        << holiday << QByteArray("{short}") << QByteArray() << QByteArray("question") << QByteArray("y")
        << QByteArrayList{"{x}/holiday.part-1.avi", "{x}/holiday.part-2.avi", "{w}/output.avi"} << written << 0
        << QByteArray("{x}/holiday.avi") << QByteArrayList{"output.avi"};
    QTest::newRow("links planted at partial names during the question")
        << QByteArray("printf victim > {x}/victim; cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray()
        << QByteArray("question")
        << QByteArray("for n in '' -0 -1; do ln -s {x}/victim {w}/output.part-{pid}$n.avi; done; echo y")
        << QByteArrayList{"{x}/victim"} << written << 0 << QByteArray("{w}/output.avi")
        << QByteArrayList{"output.avi", "output.part-{pid}-0.avi", "output.part-{pid}-1.avi", "output.part-{pid}.avi"};
    // A link that leads nowhere is the user's as much as a file: the front
    // neither asks to replace it nor writes a file of its own beside it.
    const auto notA = [](const QByteArray &kind) {
        return "^\\S+/output.avi is not a file a video can replace \\(" + kind
            + "\\)\\. It was there before this run and is left in place\\.$";
    };
    const QByteArray notAFile = notA("a link to nothing");
    QTest::newRow("output.avi links to nothing")
        << QByteArray("ln -s {x}/gone.avi {w}/output.avi") << QByteArray("{short}") << QByteArray()
        << QByteArray() << QByteArray() << QByteArrayList{"{w}/output.avi", "{x}/gone.avi"}
        << notAFile << 1 << QByteArray() << QByteArrayList{"output.avi"};
    QTest::newRow("output.avi links to nothing, -y")
        << QByteArray("ln -s {x}/gone.avi {w}/output.avi") << QByteArray("{short}")
        << QByteArray("-y") << QByteArray() << QByteArray()
        << QByteArrayList{"{w}/output.avi", "{x}/gone.avi"} << notAFile << 1 << QByteArray()
        << QByteArrayList{"output.avi"};
    // The refusal names what is there.
    QTest::newRow("output.avi is a FIFO")
        << QByteArray("mkfifo {w}/output.avi") << QByteArray("{short}") << QByteArray("-y") << QByteArray()
        << QByteArray() << QByteArrayList{"{w}/output.avi"} << notA("a FIFO \\(a named pipe\\)") << 1
        << QByteArray() << QByteArrayList{"output.avi"};
    QTest::newRow("output.avi links to /dev/null")
        << QByteArray("ln -s /dev/null {w}/output.avi") << QByteArray("{short}") << QByteArray("-y")
        << QByteArray() << QByteArray() << QByteArrayList{"{w}/output.avi"} << notA("a link to a device") << 1
        << QByteArray() << QByteArrayList{"output.avi"};
    QTest::newRow("output.avi is a folder")
        << QByteArray("mkdir {w}/output.avi") << QByteArray("{short}") << QByteArray("-y") << QByteArray()
        << QByteArray() << QByteArrayList{"{w}/output.avi"} << notA("a folder") << 1 << QByteArray()
        << QByteArrayList{"output.avi"};
    QTest::newRow("output.avi links to a folder")
        << QByteArray("mkdir -p {x} && ln -s {x} {w}/output.avi") << QByteArray("{short}") << QByteArray("-y")
        << QByteArray() << QByteArray() << QByteArrayList{"{w}/output.avi", "{x}"} << notA("a link to a folder")
        << 1 << QByteArray() << QByteArrayList{"output.avi"};
    QTest::newRow("output.avi appears during the run")
        << QByteArray() << QByteArray() << QByteArray("-re") << QByteArray("running")
        << QByteArray("printf theirs > {w}/output.avi") << QByteArrayList{}
        << QByteArray("^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output-new.avi holds the part converted so far\\. "
                      "\\S+/output.avi appeared or changed during the conversion and is left as it is\\.$")
        << 0 << QByteArray("{w}/output-new.avi") << QByteArrayList{"output-new.avi", "output.avi"};
    QTest::newRow("a terminal query in a name")
        << QByteArray("cp {short} \"{w}/$(printf 'a\\033[cb').mp4\"") << QByteArray("{w}/a\033[cb.mp4")
        << QByteArray() << QByteArray() << QByteArray() << QByteArrayList{"{w}/a\033[cb.mp4"} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"a\033[cb.mp4", "output.avi"};
    QTest::newRow("the work folder renamed during the run")
        << QByteArray() << QByteArray() << QByteArray("-re") << QByteArray("running") << QByteArray("mv {w} {w}-moved")
        << QByteArrayList{}
        << QByteArray("^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+-moved/output.avi holds the part converted so far\\. "
                      "The folder was renamed during the conversion\\.$")
        << 0 << QByteArray("{w}-moved/output.avi") << QByteArrayList{};
    // A stop after the yes: the user's output.avi stays, the part goes beside it.
    const QByteArray besideIt = "^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output-new.avi holds the part "
                                "converted so far\\. \\S+/output.avi was there before this run and is left in place\\.$";
    QTest::newRow("SIGINT to the front alone")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray() << QByteArray("-y -re") << QByteArray("running")
        << QByteArray("SIGINT") << QByteArrayList{"{w}/output.avi"} << besideIt << 130
        << QByteArray("{w}/output-new.avi") << QByteArrayList{"output-new.avi", "output.avi"};
    QTest::newRow("Ctrl+C at the question")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("Ctrl+C") << QByteArrayList{"{w}/output.avi"}
        << "^Not converted: stopped by signal 2 before the conversion began\\." + left << 130 << QByteArray()
        << QByteArrayList{"output.avi"};
    QTest::newRow("Ctrl+C while waiting for the folder")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray("-y") << QByteArray("locked")
        << QByteArray("Ctrl+C") << QByteArrayList{"{w}/output.avi"}
        << "^Not converted: stopped by signal 2 before the conversion began\\." + left << 130 << QByteArray()
        << QByteArrayList{"output.avi"};
    QTest::newRow("anyone's lock on the work folder")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray("-y")
        << QByteArray("folder held") << QByteArray() << QByteArrayList{} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};
    QTest::newRow("the user's output.avi cannot be read, yes")
        << QByteArray("cp {short} {w}/output.avi; chmod 000 {w}/output.avi") << QByteArray("{short}")
        << QByteArray("-y") << QByteArray() << QByteArray() << QByteArrayList{} << written << 0
        << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};
    QTest::newRow("tags that read like FFmpeg's lines")
        << QByteArray() << QByteArray("{tagged}") << QByteArray() << QByteArray() << QByteArray() << QByteArrayList{}
        << written << 0 << QByteArray("{w}/output.avi") << QByteArrayList{"output.avi"};

    // The same on FAT, where the partial has a name; FAT has no links and
    // no permissions, so what a user can plant there is a file.
    QTest::newRow("FAT: the user's output.part-N.avi, answer no")
        << mine + "; cp {short} {w}/output.avi" << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("n") << mineKept + QByteArrayList{"{w}/output.avi"} << "^Not converted:" + left << 1
        << QByteArray() << mineEntries + QByteArrayList{"output.avi"};
    QTest::newRow("FAT: the user's output.part-N.avi, a new conversion")
        << mine << QByteArray("{short}") << QByteArray() << QByteArray() << QByteArray() << mineKept << written << 0
        << QByteArray("{w}/output.avi") << mineEntries + QByteArrayList{"output.avi"};
    QTest::newRow("FAT: files planted at the partial's names during the question")
        << QByteArray("cp {short} {w}/output.avi") << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("for n in '' -1; do printf planted > {w}/output.part-{pid}$n.avi; done; echo y")
        << QByteArrayList{} << written << 0 << QByteArray("{w}/output.avi")
        << QByteArrayList{"output.avi", "output.part-{pid}-1.avi", "output.part-{pid}.avi"};
    QTest::newRow("FAT: output.avi appears during the run")
        << mine << QByteArray() << QByteArray("-re") << QByteArray("running")
        << QByteArray("printf theirs > {w}/output.avi") << mineKept
        << QByteArray("^Stopped after (\\d\\.\\d\\d? s|\\d+:\\d\\d); \\S+/output-new.avi holds the part converted so far\\. "
                      "\\S+/output.avi appeared or changed during the conversion and is left as it is\\.$")
        << 0 << QByteArray("{w}/output-new.avi") << mineEntries + QByteArrayList{"output-new.avi", "output.avi"};
    QTest::newRow("FAT: a source that is no video")
        << mine + "; head -c 20000 {short} > {w}/cut.mp4" << QByteArray("{w}/cut.mp4") << QByteArray("-y")
        << QByteArray() << QByteArray() << mineKept
        << QByteArray("^Not converted: \\S+/cut.mp4 is not a video: FFprobe finds no picture or sound in it\\.") << 1
        << QByteArray() << mineEntries + QByteArrayList{"cut.mp4"};
    QTest::newRow("FAT: SIGINT to the front alone")
        << mine + "; cp {short} {w}/output.avi" << QByteArray() << QByteArray("-y -re") << QByteArray("running")
        << QByteArray("SIGINT") << mineKept + QByteArrayList{"{w}/output.avi"} << besideIt << 130
        << QByteArray("{w}/output-new.avi") << mineEntries + QByteArrayList{"output-new.avi", "output.avi"};
    QTest::newRow("FAT: Ctrl+C at the question")
        << mine + "; cp {short} {w}/output.avi" << QByteArray("{short}") << QByteArray() << QByteArray("question")
        << QByteArray("Ctrl+C") << mineKept + QByteArrayList{"{w}/output.avi"}
        << "^Not converted: stopped by signal 2 before the conversion began\\." + left << 130 << QByteArray()
        << mineEntries + QByteArrayList{"output.avi"};
    // clang-format on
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

    const bool onFat = QByteArray(QTest::currentDataTag()).startsWith("FAT: ");
    if (onFat && m_fat.isEmpty())
        QSKIP("no FAT file system could be mounted here (a loop device, or fusefat and /dev/fuse)");
    const QByteArray work = freshFolder("work", onFat ? m_fat : QByteArray());
    const QByteArray other = freshFolder("other");
    shell("rm -rf '" + work + "-moved'");
    const auto fill = [&](QByteArray text, pid_t pid) {
        return text.replace("{w}", work)
            .replace("{x}", other)
            .replace("{short}", m_shortClip)
            .replace("{tagged}", m_tagged)
            .replace("{pid}", QByteArray::number(pid));
    };
    QCOMPARE(shell(fill(setUp, 0)), 0);
    QMap<QByteArray, QByteArray> before;
    for (const QByteArray &file : kept)
        before[file] = fingerprint(fill(file, 0));

    // Another conversion's lock, held here; or anyone's lock on the folder
    // itself, which no conversion waits for.
    int held = -1;
    if (when == "locked") {
        held = holdFolderLock(work);
        QVERIFY(held >= 0);
    } else if (when == "folder held") {
        held = open(work.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0 && flock(held, LOCK_EX) == 0);
    }
    const QByteArrayList before_ = options.isEmpty() ? QByteArrayList{} : options.split(' ');
    PtyRun console(
        conversion(input.isEmpty() ? m_longClip : fill(input, 0), work + "/output.avi", before_),
        work);
    const pid_t front = console.pid();
    const QByteArray at = when == "question" ? "Overwrite? [y/N] "
                          : when == "locked" ? "waiting for it to finish"
                                             : QByteArray();
    if (!at.isEmpty())
        QVERIFY2(console.waitFor(at), console.said().constData());
    if (when == "running") {
        QTRY_VERIFY_WITH_TIMEOUT(!encodersWritingInto(QFile::decodeName(work)).isEmpty(), 10000);
        // Some video is converted, so that a stop keeps what it has: the
        // progress line shows at least half a second of the 20 s clip.
        QVERIFY2(console.waitFor(QRegularExpression("\\b0:0[1-9] of 0:20\\b")),
                 console.said().constData());
    }
    if (action == "y" || action == "n") {
        QVERIFY(console.type(action + "\n"));
    } else if (action == "Ctrl+C") {
        QVERIFY(console.type("\x03"));
    } else if (action == "SIGINT") {
        QCOMPARE(::kill(console.pid(), SIGINT), 0);
    } else if (!action.isEmpty()) {
        QProcess script;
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
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), ended,
          lastLine(text).constData());

    QVERIFY2(QRegularExpression(QString::fromUtf8(said))
                 .match(QString::fromUtf8(lastLine(text)))
                 .hasMatch(),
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
        probe.start("ffprobe",
                    {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                     "-of", "csv=p=0", QFile::decodeName(fill(video, 0))});
        QVERIFY(probe.waitForFinished());
        QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("mpeg4"));
    }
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
    int first = -1;
    int second = -1;
    QByteArray firstSaid;
    QByteArray secondSaid;
};

Overlap overlap(const QByteArrayList &first, const QByteArrayList &second, const QByteArray &folder,
                const QStringList &runAs = {})
{
    const auto start = [&](QProcess &process, const QByteArrayList &command) {
        QStringList all = runAs;
        for (const QByteArray &argument : command)
            all << QFile::decodeName(argument);
        process.setWorkingDirectory(QFile::decodeName(folder));
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(all.takeFirst(), all);
    };
    QProcess one;
    QProcess two;
    start(one, first);
    Overlap result;
    if (!QTest::qWaitFor([&] { return !encodersWritingInto(QFile::decodeName(folder)).isEmpty(); },
                         10000))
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
    QCOMPARE(shell("cp '" + m_shortClip + "' " + b + "/output.avi && ln -s " + b + "/output.avi "
                   + a + "/output.avi"),
             0);
    const QByteArray link = fingerprint(a + "/output.avi");

    const Overlap run = overlap(conversion(m_longClip, b + "/output.avi", {"-y", "-re", "-t", "3"}),
                                conversion(m_shortClip, a + "/output.avi", {"-y"}), b);
    QVERIFY2(run.first == 0, run.firstSaid.constData());
    QVERIFY2(run.second == 0, run.secondSaid.constData());
    QVERIFY2(run.secondSaid.contains("waiting for it to finish"), run.secondSaid.constData());
    QCOMPARE(fingerprint(a + "/output.avi"), link);
    QCOMPARE(entriesOf(a), QByteArrayList{"output.avi"});
    QCOMPARE(entriesOf(b), QByteArrayList{"output.avi"});
    // The later conversion, A's, is what B's output.avi holds.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                            QFile::decodeName(b + "/output.avi")});
    QVERIFY(probe.waitForFinished());
    QVERIFY2(qAbs(probe.readAllStandardOutput().trimmed().toDouble() - 2.0) < 0.2,
             "not the 2 s conversion");
}

// A folder the user may write into but not list is locked all the same.
void TestFrontHostile::unlistableFolderIsLocked()
{
    const QByteArray folder = freshFolder("unlistable");
    chmod(folder.constData(), 0333);
    // Root lists everything; the user this guards is anyone else.
    QStringList runAs;
    if (geteuid() == 0)
        // clang-format off
        runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                 "/usr/bin/env", "-u", "XDG_RUNTIME_DIR"};
    // clang-format on
    const QByteArray output = folder + "/output.avi";
    const Overlap run = overlap(conversion(m_longClip, output, {"-y", "-re", "-t", "3"}),
                                conversion(m_shortClip, output, {"-y"}), folder, runAs);
    QVERIFY2(run.first == 0, run.firstSaid.constData());
    QVERIFY2(run.second == 0, run.secondSaid.constData());
    QVERIFY2(!(run.firstSaid + run.secondSaid).contains("cannot be locked"),
             run.secondSaid.constData());
    QVERIFY2(run.secondSaid.contains("waiting for it to finish"), run.secondSaid.constData());
    chmod(folder.constData(), 0755);
    QCOMPARE(entriesOf(folder), QByteArrayList{"output.avi"});
}

// Another user made /tmp/vexor-front-UID before this user's first
// conversion, writable by all: it is passed by, and conversions into one
// folder still take turns, into a folder the user cannot list too. Run as a
// throwaway user with no runtime folder.
void TestFrontHostile::anotherUsersLockFolder()
{
    if (geteuid() != 0)
        QSKIP("needs root, to run as a throwaway user beside another");
    const QByteArray user = QByteArray::number(61000 + getpid() % 4000);
    const QByteArray planted = "/tmp/vexor-front-" + user;
    const QByteArray folder = freshFolder("lockfolder");
    const QByteArray state = freshFolder("lockstate");
    const auto removePlanted = qScopeGuard([&] { shell("rm -rf " + planted); });
    QCOMPARE(shell("rm -rf " + planted + " && mkdir -m 777 " + planted + " && chown " + user + ":"
                   + user + " " + folder + " " + state + " && chmod 333 " + folder),
             0);
    const QByteArray before = fingerprint(planted);
    // clang-format off
    const QStringList runAs{"/usr/bin/setpriv", "--reuid=" + QString(user), "--regid=" + QString(user),
                            "--clear-groups", "--", "/usr/bin/env", "-u", "XDG_RUNTIME_DIR",
                            "XDG_STATE_HOME=" + QString(state), "HOME=" + QString(state)};
    // clang-format on
    const QByteArray output = folder + "/output.avi";
    const Overlap run = overlap(conversion(m_longClip, output, {"-y", "-re", "-t", "3"}),
                                conversion(m_shortClip, output, {"-y"}), folder, runAs);
    QVERIFY2(run.first == 0, run.firstSaid.constData());
    QVERIFY2(run.second == 0, run.secondSaid.constData());
    QVERIFY2(!(run.firstSaid + run.secondSaid).contains("cannot be locked"),
             run.secondSaid.constData());
    QVERIFY2(run.secondSaid.contains("waiting for it to finish"), run.secondSaid.constData());
    QCOMPARE(fingerprint(planted), before);
    QCOMPARE(entriesOf(planted), QByteArrayList{});
    chmod(folder.constData(), 0755);
    QCOMPARE(entriesOf(folder), QByteArrayList{"output.avi"});
}

// A USB stick or the handheld itself: FAT has no unnamed files and no
// links, so the partial gets a name, made new; the user's files that look
// like it stay as they are.
void TestFrontHostile::fatFolder()
{
    if (m_fat.isEmpty())
        QSKIP("no FAT file system could be mounted here (a loop device, or fusefat and /dev/fuse)");
    const QByteArray fat = freshFolder("plain", m_fat);
    QCOMPARE(shell("printf mine > " + fat + "/output.part-1.avi"), 0);
    const QByteArray mine = fingerprint(fat + "/output.part-1.avi");

    for (const QByteArrayList &options : {QByteArrayList{}, QByteArrayList{"-y"}}) {
        PtyRun console(conversion(m_shortClip, fat + "/output.avi", options), fat);
        const int ended = console.finish();
        QVERIFY2(ended == 0, console.said().constData());
        QVERIFY2(lastLine(console.said()).startsWith("Written " + fat + "/output.avi: "),
                 console.said().constData());
        QCOMPARE(entriesOf(fat), (QByteArrayList{"output.avi", "output.part-1.avi"}));
        QCOMPARE(fingerprint(fat + "/output.part-1.avi"), mine);
    }
}

namespace {

// When this process started, as the front records its own start.
QByteArray ownStartTicks()
{
    QFile stat("/proc/self/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
}

}  // namespace

void TestFrontHostile::killedFrontsPartialOnFat_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("meanwhile");  // shell after the kill; {p}: the partial, {w}: the folder,
                                                // {r}: the records folder
    QTest::addColumn<bool>("remount");          // the stick is unplugged and plugged in again first
    QTest::addColumn<bool>("recordNamesALiveProcess");
    QTest::addColumn<bool>("partialKept");
    QTest::addColumn<QByteArrayList>("strays");  // what meanwhile put among the records, kept

    QTest::newRow("nothing else: the next run removes it") << QByteArray() << false << false << false
                                                           << QByteArrayList{};
    QTest::newRow("the user's file put under its name")
        << QByteArray("printf mine > {w}/mine.tmp && mv {w}/mine.tmp {p}") << false << false << true
        << QByteArrayList{};
    QTest::newRow("its record names a live process") << QByteArray() << false << true << true << QByteArrayList{};
    // The same numbers are handed out again after a re-mount.
    // fusefat numbers files in the order it meets them from 2 on: files are
    // made until the user's gets the very numbers the record has.
    QTest::newRow("the stick plugged in again, the user's file put under its name")
        << QByteArray("set -e; set -- $(sed -n 's/^file //p' {r}/*); n=$(stat -c %i {p}); rm {p}; i=0; "
                      "while [ $((n + 1)) -lt $2 ]; do i=$((i + 1)); printf x > {w}/t$i; n=$(stat -c %i {w}/t$i); done; "
                      "printf mine > {p}; rm -f {w}/t*; [ \"$(stat -c '%d %i' {p})\" = \"$1 $2\" ]")
        << true << false << true << QByteArrayList{};
    QTest::newRow("the stick plugged in again, nothing else") << QByteArray() << true << false << true
                                                              << QByteArrayList{};
    // Neither is opened: a FIFO would hang the run.
    QTest::newRow("a FIFO and a folder among the records")
        << QByteArray("mkfifo {r}/fifo && mkdir {r}/folder") << false << false << false
        << QByteArrayList{"fifo", "folder"};
    // clang-format on
}

// A front killed outright cannot remove its named partial; the next run in
// that folder does, when it can prove the file that front's own.
void TestFrontHostile::killedFrontsPartialOnFat()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, remount);
    QFETCH(bool, recordNamesALiveProcess);
    QFETCH(bool, partialKept);
    QFETCH(QByteArrayList, strays);
    if (m_fat.isEmpty())
        QSKIP("no FAT file system could be mounted here (a loop device, or fusefat and /dev/fuse)");
    // A stick plugged in again: its root keeps its numbers, where a folder
    // in it may get others.
    QByteArray work = m_fat;
    if (remount)
        QCOMPARE(shell("rm -rf " + m_fat + "/*"), 0);
    else
        work = freshFolder("killed", m_fat);
    const QByteArray records = freshFolder("state") + "/vexor-video-converter/partials";
    QCOMPARE(shell("printf mine > " + work + "/output.part-1.avi"), 0);
    QByteArray mine = fingerprint(work + "/output.part-1.avi");

    pid_t killed = -1;
    {
        PtyRun console(conversion(m_longClip, work + "/output.avi", {"-y", "-re"}), work);
        killed = console.pid();
        QTRY_VERIFY_WITH_TIMEOUT(!encodersWritingInto(QFile::decodeName(work)).isEmpty(), 10000);
        QCOMPARE(::kill(killed, SIGKILL), 0);
        QCOMPARE(console.finish(), 128 + SIGKILL);
    }
    // FFmpeg goes with the front, and with it the folder's lock.
    QTRY_VERIFY_WITH_TIMEOUT(encodersWritingInto(QFile::decodeName(work)).isEmpty(), 10000);
    const QByteArray partial = work + "/output.part-" + QByteArray::number(killed) + ".avi";
    QCOMPARE(entriesOf(work),
             (QByteArrayList{"output.part-1.avi",
                             "output.part-" + QByteArray::number(killed) + ".avi"}));
    const QByteArrayList noted = entriesOf(records);
    QCOMPARE(noted.size(), 1);
    if (recordNamesALiveProcess) {
        QCOMPARE(shell("sed -i 's/^pid .*/pid " + QByteArray::number(getpid())
                       + "/; s/^start .*/start " + ownStartTicks() + "/' " + records + "/"
                       + noted.first()),
                 0);
    }
    meanwhile.replace("{p}", partial).replace("{w}", work).replace("{r}", records);
    if (remount) {
        // The numbers come in the order files are looked at, which another
        // look at the stick can upset: plugged in again, up to three times.
        bool made = false;
        for (int attempt = 0; attempt < 3 && !made; ++attempt) {
            QVERIFY2(remountFat(), "the FAT file system could not be mounted again");
            made = meanwhile.isEmpty() || shell(meanwhile) == 0;
        }
        if (!made)
            QSKIP("fusefat did not hand out the recorded numbers again in three tries");
    } else if (!meanwhile.isEmpty()) {
        QCOMPARE(shell(meanwhile), 0);
    }
    // The numbers are handed out anew, in the order files are looked at:
    // the user's file is proven from here.
    if (remount)
        mine = fingerprint(work + "/output.part-1.avi");
    const QByteArray before = fingerprint(partial);

    PtyRun next(conversion(m_shortClip, work + "/output.avi", {"-y"}), work);
    QVERIFY2(next.finish(30000) == 0, next.said().constData());
    QVERIFY2(lastLine(next.said()).startsWith("Written " + work + "/output.avi: "),
             next.said().constData());
    QCOMPARE(fingerprint(work + "/output.part-1.avi"), mine);
    if (partialKept) {
        QCOMPARE(fingerprint(partial), before);
        QCOMPARE(entriesOf(work),
                 (QByteArrayList{"output.avi", "output.part-1.avi",
                                 "output.part-" + QByteArray::number(killed) + ".avi"}));
    } else {
        QCOMPARE(entriesOf(work), (QByteArrayList{"output.avi", "output.part-1.avi"}));
    }
    // A record is dropped once it proves nothing, and kept while its front may run.
    QByteArrayList left = (recordNamesALiveProcess ? noted : QByteArrayList{}) + strays;
    std::sort(left.begin(), left.end());
    QCOMPARE(entriesOf(records), left);
}

namespace {

// A record as a front would write it for name in folder, made by a front
// that is gone: no process ever has a number above 4194304.
QByteArray forgedRecord(const QByteArray &folder, const QByteArray &name)
{
    struct stat folderInfo
    {
    };
    struct stat fileInfo
    {
    };
    struct statx mount
    {
    };
    QFile boot("/proc/sys/kernel/random/boot_id");
    if (stat(folder.constData(), &folderInfo) != 0
        || stat((folder + "/" + name).constData(), &fileInfo) != 0
        || statx(AT_FDCWD, folder.constData(), 0, 0x4000 /* STATX_MNT_ID_UNIQUE */, &mount) != 0
        || !boot.open(QIODevice::ReadOnly))
        return {};
    const auto number = [](unsigned long long value) { return QByteArray::number(value); };
    return "boot " + boot.readAll().trimmed() + "\npid 4194305\nstart 1\nfolder "
           + number(folderInfo.st_dev) + " " + number(folderInfo.st_ino) + "\nfile "
           + number(fileInfo.st_dev) + " " + number(fileInfo.st_ino) + "\nmount "
           + number((mount.stx_mask & 0x4000) ? mount.stx_mnt_id : 0) + "\nname " + name + "\n";
}

}  // namespace

void TestFrontHostile::forgedRecordsOnFat_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("named");     // the user's file the record names
    QTest::addColumn<QByteArray>("records");   // real, link, read-only, shared, or no home
    QTest::addColumn<bool>("removed");         // whether the file goes
    QTest::addColumn<bool>("cannotClean");     // whether the run says clean-up cannot be done

    const QByteArray partialForm = "output.part-4194305.avi";
    // What a record may prove: a partial of a gone front, and nothing else.
    QTest::newRow("a record names a partial of a gone front") << partialForm << QByteArray("real") << true << false;
    QTest::newRow("a record names the user's thesis.avi") << QByteArray("thesis.avi") << QByteArray("real") << false
                                                          << false;
    QTest::newRow("a record names the user's output.part-1.avi")
        << QByteArray("output.part-1.avi") << QByteArray("real") << false << false;
    // Records only from the user's own folder, reached without links.
    QTest::newRow("the records folder is a link to forged records") << partialForm << QByteArray("link") << false
                                                                    << true;
    QTest::newRow("the records folder is read-only") << partialForm << QByteArray("read-only") << false << true;
    QTest::newRow("others may write into the program's state folder") << partialForm << QByteArray("shared") << false
                                                                      << true;
    QTest::newRow("neither XDG_STATE_HOME nor HOME") << partialForm << QByteArray("no home") << false << true;
    // clang-format on
}

// Records put there by hand: a run removes only what a record can prove a
// gone front's own, from the user's own records folder, and says when it
// cannot keep records.
void TestFrontHostile::forgedRecordsOnFat()
{
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, records);
    QFETCH(bool, removed);
    QFETCH(bool, cannotClean);
    if (m_fat.isEmpty())
        QSKIP("no FAT file system could be mounted here (a loop device, or fusefat and /dev/fuse)");
    const QByteArray work = freshFolder("forged", m_fat);
    const QByteArray state = freshFolder("state");
    const QByteArray program = state + "/vexor-video-converter";
    const QByteArray forged = freshFolder("forged-records");
    const auto restore = qScopeGuard([&] { shell("chmod -R u+rwx,go-w '" + state + "'"); });
    QCOMPARE(
        shell("printf mine > " + work + "/" + named + " && printf theirs > " + work + "/other.avi"),
        0);
    const QByteArray mine = fingerprint(work + "/" + named);
    const QByteArray theirs = fingerprint(work + "/other.avi");
    const QByteArray text = forgedRecord(work, named);
    QVERIFY(!text.isEmpty());
    const QByteArray into = records == "link" ? forged : program + "/partials";
    QCOMPARE(shell("mkdir -p -m 700 " + program + "/partials && chmod 700 " + program), 0);
    QFile record(QFile::decodeName(into + "/partial-4194305-0"));
    QVERIFY(record.open(QIODevice::WriteOnly) && record.write(text) == text.size());
    record.close();
    if (records == "link")
        QCOMPARE(shell("rm -rf " + program + "/partials && ln -s " + forged + " " + program
                       + "/partials"),
                 0);
    else if (records == "read-only")
        QCOMPARE(shell("chmod 500 " + program + "/partials"), 0);
    else if (records == "shared")
        QCOMPARE(shell("chmod 777 " + program), 0);
    const QByteArrayList settings =
        records == "no home" ? QByteArrayList{"XDG_STATE_HOME", "HOME"} : QByteArrayList{};

    PtyRun console(conversion(m_shortClip, work + "/output.avi", {"-y"}), work,
                   PtyRun::Errors::ToTerminal, settings);
    QVERIFY2(console.finish(30000) == 0, console.said().constData());
    QVERIFY2(lastLine(console.said()).startsWith("Written " + work + "/output.avi: "),
             console.said().constData());
    QVERIFY2(console.said().contains("cannot be cleaned up by a later one: ") == cannotClean,
             console.said().constData());
    QCOMPARE(fingerprint(work + "/other.avi"), theirs);
    QCOMPARE(fingerprint(work + "/" + named), removed ? QByteArray("absent") : mine);
    QByteArrayList expected{"other.avi", "output.avi"};
    if (!removed)
        expected << named;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(entriesOf(work), expected);
}

void TestFrontHostile::sameFileOnFat_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("chosen");  // the video chosen, in the folder of output.avi
    QTest::addColumn<bool>("outputThere");   // an output.avi of its own beside it, where the folder can have one

    QTest::newRow("FAT: OUTPUT.AVI") << QByteArray("OUTPUT.AVI") << false;
    QTest::newRow("FAT: Output.Avi") << QByteArray("Output.Avi") << false;
    QTest::newRow("exFAT: OUTPUT.AVI") << QByteArray("OUTPUT.AVI") << false;
    QTest::newRow("exFAT: Output.Avi") << QByteArray("Output.Avi") << false;
    // A folder that tells case apart has two files: the new video goes to
    // output.avi after the yes, and OUTPUT.AVI is read.
    QTest::newRow("a folder that tells case apart") << QByteArray("OUTPUT.AVI") << true;
    // clang-format on
}

// On a FAT or exFAT stick, OUTPUT.AVI and output.avi are one file: choosing
// it as the video to convert is refused before anything starts.
void TestFrontHostile::sameFileOnFat()
{
    QFETCH(QByteArray, chosen);
    QFETCH(bool, outputThere);
    const QByteArray tag = QTest::currentDataTag();
    const QByteArray place = tag.startsWith("FAT: ")     ? m_fat
                             : tag.startsWith("exFAT: ") ? m_exfat
                                                         : m_root;
    if (place.isEmpty())
        QSKIP(
            "no such file system could be mounted here (a loop device, or fusefat, exfat-fuse and /dev/fuse)");
    const QByteArray work = freshFolder("cased", place);
    QCOMPARE(shell("cp " + m_shortClip + " " + work + "/" + chosen), 0);
    if (outputThere)
        QCOMPARE(shell("printf mine > " + work + "/output.avi"), 0);
    const QByteArray source = fingerprint(work + "/" + chosen);
    const QByteArray output = fingerprint(work + "/output.avi");

    PtyRun console(conversion(work + "/" + chosen, work + "/output.avi"), work);
    if (outputThere) {
        QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
        QVERIFY(console.type("y\n"));
    }
    const int ended = console.finish(30000);
    const QByteArray last = lastLine(console.said());
    if (outputThere) {
        QVERIFY2(ended == 0 && last.startsWith("Written " + work + "/output.avi: "),
                 console.said().constData());
        QCOMPARE(fingerprint(work + "/" + chosen), source);
        QCOMPARE(entriesOf(work), (QByteArrayList{chosen, "output.avi"}));
        return;
    }
    QCOMPARE(ended, 1);
    QVERIFY2(
        last
            == "The video to convert is " + work + "/output.avi itself (" + work + "/" + chosen
                   + " is another name for it): converting it would write over it while it is being read. Nothing "
                     "was written. Copy or rename it first, and convert the copy.",
        console.said().constData());
    QVERIFY2(!console.said().contains("Overwrite?"), console.said().constData());
    QCOMPARE(fingerprint(work + "/" + chosen), source);
    QCOMPARE(fingerprint(work + "/output.avi"), output);
    QCOMPARE(entriesOf(work), QByteArrayList{chosen});
}

void TestFrontHostile::umaskAndLongNames_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("place");   // "": a plain folder; "FAT": on FAT
    QTest::addColumn<QByteArray>("umask");
    QTest::addColumn<QByteArray>("setUp");   // shell; {w}: the work folder, {x}: a folder beside it
    QTest::addColumn<QByteArray>("output");  // the output's name in {w}
    QTest::addColumn<QByteArray>("mode");    // the new video's, as stat -c %a says; empty: none is made
    QTest::addColumn<QByteArrayList>("kept");  // the user's files, proven unchanged

    const QByteArray longName = QByteArray(240, 'v') + ".avi";
    QTest::newRow("umask 0277") << QByteArray() << QByteArray("0277") << QByteArray() << QByteArray("output.avi")
                                << QByteArray("400") << QByteArrayList{};
    QTest::newRow("umask 0022") << QByteArray() << QByteArray("0022") << QByteArray() << QByteArray("output.avi")
                                << QByteArray("644") << QByteArrayList{};
    QTest::newRow("FAT: umask 0277") << QByteArray("FAT") << QByteArray("0277") << QByteArray()
                                     << QByteArray("output.avi") << QByteArray("*") << QByteArrayList{};
    // The partial's names are longer than the output's: refused before
    // FFmpeg starts, not after the whole conversion.
    QTest::newRow("a name too long for the partial") << QByteArray() << QByteArray("0022") << QByteArray() << longName
                                                     << QByteArray() << QByteArrayList{};
    QTest::newRow("output.avi links to a name too long for the partial")
        << QByteArray() << QByteArray("0022") << QByteArray("mkdir -p {x} && cp {short} {x}/" + longName
                                                            + " && ln -s {x}/" + longName + " {w}/output.avi")
        << QByteArray("output.avi") << QByteArray() << QByteArrayList{"{w}/output.avi", "{x}/" + longName};
    // clang-format on
}

// A umask that takes the user's own writing away, and names too long for
// the names the front gives its file beside them.
void TestFrontHostile::umaskAndLongNames()
{
    QFETCH(QByteArray, place);
    QFETCH(QByteArray, umask);
    QFETCH(QByteArray, setUp);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, mode);
    QFETCH(QByteArrayList, kept);
    if (place == "FAT" && m_fat.isEmpty())
        QSKIP("no FAT file system could be mounted here (a loop device, or fusefat and /dev/fuse)");
    const QByteArray work = freshFolder("masked", place == "FAT" ? m_fat : QByteArray());
    const QByteArray other = freshFolder("masked-other");
    const auto fill = [&](QByteArray text) {
        return text.replace("{w}", work).replace("{x}", other).replace("{short}", m_shortClip);
    };
    if (!setUp.isEmpty())
        QCOMPARE(shell(fill(setUp)), 0);
    QMap<QByteArray, QByteArray> before;
    for (const QByteArray &file : kept)
        before[file] = fingerprint(fill(file));
    // Root may write any file whatever its mode: the run is a throwaway
    // user's then, in a folder of its own (FUSE's FAT is root's alone).
    QByteArrayList runAs;
    const QByteArray user = QByteArray::number(61000 + getpid() % 4000);
    const auto removeLocks = qScopeGuard([&] { shell("rm -rf /tmp/vexor-front-" + user); });
    if (geteuid() == 0 && place != "FAT") {
        runAs = {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--"};
        QCOMPARE(shell("chown -R " + user + ":" + user + " " + work), 0);
    }
    const QByteArrayList command =
        runAs + QByteArrayList{"/bin/sh", "-c", "umask " + umask + " && exec \"$0\" \"$@\""}
        + conversion(m_shortClip, work + "/" + output, {"-y"});
    PtyRun console(command, work);
    const int ended = console.finish(30000);
    const QByteArray last = lastLine(console.said());
    // The folder is locked and records kept whatever the umask.
    QVERIFY2(!console.said().contains("cannot be locked"), console.said().constData());
    QVERIFY2(!console.said().contains("cannot be cleaned up"), console.said().constData());
    for (const QByteArray &file : kept)
        QCOMPARE(fingerprint(fill(file)), before[file]);
    if (mode.isEmpty()) {
        QCOMPARE(ended, 1);
        QVERIFY2(
            QRegularExpression(
                "^Failed: no new file can be made beside \\S+: the name v+\\.avi is too long for "
                "the names the new video takes beside it \\(\\d+ bytes, where this folder allows "
                "255\\); choose a shorter name\\.")
                .match(QString::fromUtf8(last))
                .hasMatch(),
            console.said().constData());
        QVERIFY2(!console.said().contains("Running: "), console.said().constData());
        QCOMPARE(entriesOf(work), kept.isEmpty() ? QByteArrayList{} : QByteArrayList{"output.avi"});
        return;
    }
    QVERIFY2(ended == 0 && last.startsWith("Written " + work + "/output.avi: "),
             console.said().constData());
    struct stat info
    {
    };
    QCOMPARE(stat((work + "/output.avi").constData(), &info), 0);
    if (mode != "*")
        QCOMPARE(QByteArray::number(info.st_mode & 07777, 8), mode);
    QCOMPARE(entriesOf(work), QByteArrayList{"output.avi"});
}

void TestFrontHostile::outputChangedAtTheLastMoment_data()
{
    // clang-format off
    // {w}: the work folder, where output.avi is "mine" and a file "theirs",
    // the same as {x}/theirs by a hard link.
    QTest::addColumn<QByteArray>("change");       // shell, as the video is about to take the name
    QTest::addColumn<QByteArray>("inodeOf");      // output.avi's inode afterwards is this file's now
    QTest::addColumn<QByteArray>("content");      // what output.avi holds afterwards
    QTest::addColumn<QByteArrayList>("entries");  // all of {w} afterwards; {pid}: the front's number
    QTest::addColumn<QByteArray>("note");         // the end of the last line, a pattern

    const QByteArray changed = "\\S+/output.avi appeared or changed during the conversion and is left as it is\\.";
    QTest::newRow("replaced by another file")
        << QByteArray("mv {w}/theirs {w}/output.avi") << QByteArray("theirs")
        << QByteArray("theirs") << QByteArrayList{"output-new.avi", "output.avi"} << changed;
    // The front's own file is renamed onto output.avi from a name it gave
    // it a moment before; another file put there is not, and output.avi
    // stays the user's.
    QTest::newRow("a file renamed onto the temporary name")
        << QByteArray("for f in {w}/output.part-*-0.avi; do mv {w}/theirs \"$f\"; done") << QByteArray("output.avi")
        << QByteArray("mine") << QByteArrayList{"output-new.avi", "output.avi", "output.part-{pid}-0.avi"}
        << QByteArray("A name it needed beside \\S+/output.avi was taken by another file during the conversion; "
                      "\\S+/output.avi is left as it is\\.");
    // The same file, its inode kept: only its size and time tell.
    QTest::newRow("edited in place, longer")
        << QByteArray("printf ', edited' >> {w}/output.avi") << QByteArray("output.avi")
        << QByteArray("mine, edited") << QByteArrayList{"output-new.avi", "output.avi", "theirs"} << changed;
    QTest::newRow("edited in place, the same size")
        << QByteArray("printf MINE | dd of={w}/output.avi conv=notrunc status=none")
        << QByteArray("output.avi") << QByteArray("MINE")
        << QByteArrayList{"output-new.avi", "output.avi", "theirs"} << changed;
    // clang-format on
}

// After the yes, output.avi changes between the front's look at it and the
// new video taking its name: what the user has there now stays, and the
// video goes beside it. A library loaded into the front makes that moment:
// it runs a command just before any rename onto output.avi.
void TestFrontHostile::outputChangedAtTheLastMoment()
{
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, inodeOf);
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, note);

    const QByteArray work = freshFolder("work");
    const QByteArray other = freshFolder("other");
    QCOMPARE(shell("printf mine > " + work + "/output.avi && printf theirs > " + work
                   + "/theirs && ln " + work + "/theirs " + other + "/theirs"),
             0);
    const QByteArray theirs = fingerprint(other + "/theirs");
    struct stat before
    {
    };
    QCOMPARE(lstat((work + "/" + inodeOf).constData(), &before), 0);
    const QByteArray expected =
        "file " + QByteArray::number(qulonglong(before.st_ino)) + " "
        + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16);
    QByteArrayList environment{
        "LD_PRELOAD=" BEFORE_RENAME_LIBRARY,
        "VEXOR_TEST_BEFORE_RENAME=" + QByteArray(change).replace("{w}", work),
        // A front built with AddressSanitizer finds the library loaded before it.
        "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
    PtyRun console(conversion(m_shortClip, work + "/output.avi"), work, PtyRun::Errors::ToTerminal,
                   environment);
    const pid_t front = console.pid();
    QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
    QVERIFY(console.type("y\n"));
    const int ended = console.finish();
    QVERIFY2(ended == 0, console.said().constData());
    QVERIFY2(QRegularExpression(
                 "^Written \\S+/output-new.avi: \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\. " + note
                 + "$")
                 .match(QString::fromUtf8(lastLine(console.said())))
                 .hasMatch(),
             console.said().constData());
    for (QByteArray &entry : entries)
        entry.replace("{pid}", QByteArray::number(front));
    QCOMPARE(entriesOf(work), entries);
    QCOMPARE(fingerprint(other + "/theirs"), theirs);
    QVERIFY2(fingerprint(work + "/output.avi").startsWith(expected + " mode "),
             fingerprint(work + "/output.avi"));
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                 "-of", "csv=p=0", QFile::decodeName(work + "/output-new.avi")});
    QVERIFY(probe.waitForFinished());
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("mpeg4"));
}

QTEST_GUILESS_MAIN(TestFrontHostile)
#include "tst_fronthostile.moc"
