// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that is full, or fills up mid-run or near the run's end, through
// the real front and the real FFmpeg: the user's earlier output.avi stays,
// byte for byte and the same file, and no partial is left. FFmpeg 5.1 exits
// with 0 when only its trailer could not be written: the front must tell by
// FFmpeg's words and by the file itself. Filling a real disk is no test; a
// 256 KiB tmpfs fills at once. Mounting it
// needs root with CAP_SYS_ADMIN (as in CI); without that the whole test is
// skipped, and ctest says so.
#include <QtTest>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <QStorageInfo>

#include <sys/mount.h>
#include <sys/stat.h>

#include "FrontFixture.h"

using namespace FrontFixture;

class TestFrontFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullDisk_data();
    void fullDisk();

private:
    QTemporaryDir m_dir;
    QString m_clip;       // 20 s, far more than the disk holds
    QString m_shortClip;  // 4 s, its conversion 174 KiB (178070 bytes)
    QString m_converted;  // a finished output.avi of an earlier run
    QString m_tmpfs;
};

void TestFrontFullDisk::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString tmpfs = m_dir.filePath("tmpfs");
    QVERIFY(QDir().mkpath(tmpfs));
    if (mount("tmpfs", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("a full disk is a 256 KiB tmpfs, and mounting one needs root with CAP_SYS_ADMIN");
    m_tmpfs = tmpfs;

    QByteArray said;
    m_clip = m_dir.filePath("long.mp4");
    QVERIFY2(makeClip(m_clip,
                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=20", "-f", "lavfi", "-i",
                       "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"},
                      &said),
             said.constData());
    m_shortClip = m_dir.filePath("short.mp4");
    QVERIFY2(makeClip(m_shortClip,
                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                       "sine=f=440:d=4", "-c:v", "mpeg4", "-c:a", "aac"},
                      &said),
             said.constData());
    const QString earlier = m_dir.filePath("earlier.mp4");
    QVERIFY2(makeClip(earlier, {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-c:v", "mpeg4"},
                      &said),
             said.constData());
    const Run made =
        runQuietly(conversion(3, earlier, m_dir.filePath("converted.avi")), m_dir.path());
    QVERIFY2(made.status == 0, made.said.constData());
    m_converted = m_dir.filePath("converted.avi");
}

void TestFrontFullDisk::cleanupTestCase()
{
    if (!m_tmpfs.isEmpty())
        umount2(QFile::encodeName(m_tmpfs).constData(), MNT_DETACH);
}

namespace {

// The user's file as the tests prove it: its bytes, which file it is, and
// when it was last written.
QString fileProof(const QString &path)
{
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return "absent";
    return QString("%1 inode %2 mtime %3.%4")
        .arg(QString::fromLatin1(checksum(path)))
        .arg(info.st_ino)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}

// Fills folder's disk with a file named "filler" until only free KiB are
// left; false when that cannot be done.
bool leaveFree(const QString &folder, qint64 free)
{
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1024, 'f');
    while (QStorageInfo(folder).bytesAvailable() > free * 1024)
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    return QStorageInfo(folder).bytesAvailable() <= free * 1024;
}

}  // namespace

void TestFrontFullDisk::fullDisk_data()
{
    // clang-format off
    QTest::addColumn<bool>("existing");  // an output.avi from before, replaced with the user's yes (-y)
    QTest::addColumn<bool>("shortClip");  // the 4 s clip, else the 20 s one
    QTest::addColumn<int>("freeKiB");     // what is left free before the run; -1: the whole disk
    QTest::addColumn<QString>("said");    // the last line, as a pattern

    const QString full = "^Failed: the disk is full, and the new video could not be written whole\\.";
    const QString whatToDo = " Free some space on the disk, or choose a folder on another disk, and convert again\\.$";
    const QString removed = full + " The unfinished \\S+/output.avi was removed\\." + whatToDo;
    const QString kept = full + " \\S+/output.avi was there before this run and is left in place\\." + whatToDo;
    // FFmpeg fails on a packet and exits with 1.
    QTest::newRow("new, fills mid-run") << false << false << -1 << removed;
    QTest::newRow("existing, yes, fills mid-run") << true << false << -1 << kept;
    // FFmpeg writes its header and packets into memory, fails at the
    // trailer, and exits with 0.
    QTest::newRow("new, full before the run") << false << true << 0 << removed;
    QTest::newRow("existing, yes, full before the run") << true << true << 0 << kept;
    // The last few KiB (the index) do not fit; FFmpeg exits with 0.
    QTest::newRow("new, fills near its end") << false << true << 168 << removed;
    QTest::newRow("existing, yes, fills near its end") << true << true << 168 << kept;
    // clang-format on
}

void TestFrontFullDisk::fullDisk()
{
    QFETCH(bool, existing);
    QFETCH(bool, shortClip);
    QFETCH(int, freeKiB);
    QFETCH(QString, said);

    for (const QString &entry : entries(m_tmpfs))
        QVERIFY(QFile::remove(m_tmpfs + "/" + entry));
    const QString output = m_tmpfs + "/output.avi";
    if (existing)
        QVERIFY(QFile::copy(m_converted, output));
    if (freeKiB >= 0)
        QVERIFY(leaveFree(m_tmpfs, freeKiB));
    const QString before = fileProof(output);
    QStringList left = existing ? QStringList{"output.avi"} : QStringList{};
    if (freeKiB >= 0)
        left = QStringList{"filler"} + left;

    const Run front = runQuietly((existing ? QStringList{"-y"} : QStringList{})
                                     + conversion(3, shortClip ? m_shortClip : m_clip, output),
                                 m_tmpfs);
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), front.status,
          lastLine(front.said).constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(lastLine(front.said))).hasMatch(),
             front.said.constData());
    QCOMPARE(front.status, 1);
    QCOMPARE(fileProof(output), before);
    QCOMPARE(entries(m_tmpfs), left);
}

QTEST_GUILESS_MAIN(TestFrontFullDisk)
#include "tst_frontfulldisk.moc"
