// A disk that fills up mid-run, through the real front and the real
// FFmpeg: the user's earlier output.avi stays, and no partial is left.
// Filling a real disk is no test; a 256 KiB tmpfs fills at once. Mounting it
// needs root with CAP_SYS_ADMIN (as in CI); without that the whole test is
// skipped, and ctest says so.
#include <QtTest>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/mount.h>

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
    QVERIFY2(makeClip(m_clip, {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=20", "-f", "lavfi", "-i",
                               "sine=f=440:d=20", "-c:v", "mpeg4", "-c:a", "aac"}, &said),
             said.constData());
    const QString earlier = m_dir.filePath("earlier.mp4");
    QVERIFY2(makeClip(earlier, {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-c:v", "mpeg4"}, &said),
             said.constData());
    const Run made = runQuietly(conversion(3, earlier, m_dir.filePath("converted.avi")), m_dir.path());
    QVERIFY2(made.status == 0, made.said.constData());
    m_converted = m_dir.filePath("converted.avi");
}

void TestFrontFullDisk::cleanupTestCase()
{
    if (!m_tmpfs.isEmpty())
        umount2(QFile::encodeName(m_tmpfs).constData(), MNT_DETACH);
}

void TestFrontFullDisk::fullDisk_data()
{
    QTest::addColumn<bool>("existing");  // an output.avi from before, replaced with the user's yes (-y)
    QTest::addColumn<QString>("said");   // the last line, as a pattern

    const QString full = "^Failed: FFmpeg exited with status 1\\. The disk is full\\.";
    QTest::newRow("new") << false << full + " The unfinished \\S+/output.avi was removed\\.$";
    QTest::newRow("existing, yes") << true << full + " \\S+/output.avi was there before this run and is left in place\\.$";
}

void TestFrontFullDisk::fullDisk()
{
    QFETCH(bool, existing);
    QFETCH(QString, said);

    for (const QString &entry : entries(m_tmpfs))
        QVERIFY(QFile::remove(m_tmpfs + "/" + entry));
    const QString output = m_tmpfs + "/output.avi";
    if (existing)
        QVERIFY(QFile::copy(m_converted, output));
    const QByteArray before = checksum(output);

    const Run front = runQuietly((existing ? QStringList{"-y"} : QStringList{}) + conversion(3, m_clip, output),
                                 m_tmpfs);
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), front.status, lastLine(front.said).constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(lastLine(front.said))).hasMatch(),
             front.said.constData());
    QCOMPARE(front.status, 1);
    QCOMPARE(checksum(output), before);
    QCOMPARE(entries(m_tmpfs), existing ? QStringList{"output.avi"} : QStringList{});
}

QTEST_GUILESS_MAIN(TestFrontFullDisk)
#include "tst_frontfulldisk.moc"
