// SPDX-License-Identifier: GPL-3.0-or-later
// A folder shared with another local user, like /tmp: sticky and writable by
// everyone. That user plants links to the user's files under the names a
// conversion uses, or swaps the source for one while the question waits;
// the front follows none of them, names what a link of the user's own leads
// to, and converts the source it looked at. Each row proves the user's files
// by SHA-256, inode, mode and time before and after, through the real front
// and the real FFmpeg in a pseudo-terminal. It needs root, to make the other
// user (and remove it at the end); elsewhere it is reported as skipped.
#include <QtTest>

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "FrontFixture.h"
#include "PtyRun.h"

namespace {

// SHA-256, inode, mode and time of what is at path, or what else is there.
QByteArray proof(const QByteArray &path)
{
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0)
        return "absent";
    const QByteArray facts = QByteArray::number(qulonglong(info.st_ino)) + " mode "
                             + QByteArray::number(info.st_mode, 8) + " time "
                             + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + "."
                             + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + " owner "
                             + QByteArray::number(info.st_uid);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = readlink(path.constData(), target, sizeof(target));
        return "link " + facts + " -> " + QByteArray(target, int(qMax<ssize_t>(length, 0)));
    }
    QFile file(QFile::decodeName(path));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable";
    return "file " + facts + " "
           + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

int shell(const QByteArray &script)
{
    return QProcess::execute("/bin/sh", {"-c", QString::fromLocal8Bit(script)});
}

// The length ffprobe gives the file, in seconds; -1 when it has none.
double secondsOf(const QByteArray &path)
{
    const QString said =
        FrontFixture::probe(path, "v:0", "format=duration").section(',', 0, 0).trimmed();
    bool ok = false;
    const double seconds = said.toDouble(&ok);
    return ok ? seconds : -1;
}

}  // namespace

class TestFrontShared : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharedFolder_data();
    void sharedFolder();

private:
    // Runs script as the other user; its exit status.
    int asOther(const QByteArray &script) const;
    QByteArray filled(QByteArray text) const;

    QTemporaryDir m_dir;
    QByteArray m_other;   // the other user's name, made for this run
    QByteArray m_shared;  // the folder both may write to, sticky, like /tmp
    QByteArray m_home;    // the user's own, private
    bool m_userMade = false;
};

void TestFrontShared::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("Needs root to make another local user.");
    if (FrontFixture::installed("ffmpeg").isEmpty() || FrontFixture::installed("ffprobe").isEmpty())
        QSKIP("FFmpeg and FFprobe are not installed.");
    QVERIFY(m_dir.isValid());
    const QByteArray root = QFile::encodeName(m_dir.path());
    // The other user has to reach the shared folder, not the user's home.
    QCOMPARE(chmod(root.constData(), 0755), 0);
    m_shared = root + "/shared";
    m_home = root + "/home";
    QCOMPARE(shell("mkdir -m 1777 '" + m_shared + "' && mkdir -m 700 '" + m_home + "'"), 0);
    // The user's thesis and private video, 5 s at 176x144; the clip the
    // other user shares, 2 s at 160x120.
    QByteArray said;
    QVERIFY2(FrontFixture::makeClip(
                 QFile::decodeName(m_home + "/thesis.avi"),
                 {"-f", "lavfi", "-i", "testsrc=s=176x144:r=25:d=5", "-c:v", "mpeg4"}, &said),
             said.constData());
    QVERIFY2(
        FrontFixture::makeClip(QFile::decodeName(m_home + "/private.mp4"),
                               {"-f", "lavfi", "-i", "testsrc2=s=176x144:r=25:d=5", "-f", "lavfi",
                                "-i", "sine=d=5", "-shortest", "-c:v", "libx264", "-c:a", "aac"},
                               &said),
        said.constData());
    QVERIFY2(
        FrontFixture::makeClip(QFile::decodeName(root + "/clip.mp4"),
                               {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi",
                                "-i", "sine=d=2", "-shortest", "-c:v", "libx264", "-c:a", "aac"},
                               &said),
        said.constData());
    QCOMPARE(chmod((root + "/clip.mp4").constData(), 0644), 0);

    // Made last, so that nothing here fails once it is there; removed in
    // cleanupTestCase, which runs however the rows went.
    m_other = "vxshare" + QByteArray::number(getpid());
    QCOMPARE(shell("useradd -M -N -r -s /usr/sbin/nologin " + m_other), 0);
    m_userMade = true;
}

void TestFrontShared::cleanupTestCase()
{
    // The other user's files are in the test's folder, which goes with it.
    if (m_userMade)
        QCOMPARE(shell("userdel " + m_other), 0);
}

int TestFrontShared::asOther(const QByteArray &script) const
{
    return QProcess::execute("runuser", {"-u", QString::fromLatin1(m_other), "--", "/bin/sh", "-c",
                                         QString::fromLocal8Bit(filled(script))});
}

QByteArray TestFrontShared::filled(QByteArray text) const
{
    return text.replace("{s}", m_shared)
        .replace("{h}", m_home)
        .replace("{clip}", QFile::encodeName(m_dir.path()) + "/clip.mp4");
}

void TestFrontShared::sharedFolder_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("setUp");      // as the user, before the run
    QTest::addColumn<QByteArray>("planted");    // as the other user, before the run
    QTest::addColumn<QStringList>("options");   // before the input: -y says yes at once
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("atQuestion"); // as the other user; the answer is y
    QTest::addColumn<QByteArray>("question");   // what the question says of a link
    QTest::addColumn<QByteArray>("answer");     // typed at the question, if one is asked
    QTest::addColumn<QString>("said");          // the last line, a pattern
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("seconds");        // the output's length; -1: none made
    QTest::addColumn<QByteArrayList>("kept");   // proven the same before and after

    const QByteArrayList mine{"{h}/thesis.avi", "{h}/private.mp4"};
    QTest::newRow("another user's link to the thesis as output.avi, -y: not followed")
        << QByteArray() << QByteArray("ln -s {h}/thesis.avi {s}/output.avi") << QStringList{"-y"}
        << QByteArray("{clip}")
        << QByteArray("{s}/output.avi") << QByteArray() << QByteArray() << QByteArray()
        << "^Not converted: \\S+/shared/output.avi is a link another user made in a folder "
           "everyone can write to; it is not followed, as it may lead to a file of yours\\. "
           "Nothing was written\\.$"
        << 1 << -1.0 << (mine + QByteArrayList{"{s}/output.avi"});
    QTest::newRow("the same link named from the shared folder as output.avi, -y: not followed")
        << QByteArray() << QByteArray("ln -s {h}/thesis.avi {s}/output.avi") << QStringList{"-y"}
        << QByteArray("{clip}") << QByteArray("output.avi") << QByteArray() << QByteArray()
        << QByteArray()
        << "^Not converted: output.avi is a link another user made in a folder everyone can write "
           "to; it is not followed, as it may lead to a file of yours\\. Nothing was written\\.$"
        << 1 << -1.0 << (mine + QByteArrayList{"{s}/output.avi"});
    QTest::newRow("another user's link to the user's folder on the way, -y: not followed")
        << QByteArray() << QByteArray("ln -s {h} {s}/films") << QStringList{"-y"} << QByteArray("{clip}")
        << QByteArray("{s}/films/thesis.avi") << QByteArray() << QByteArray() << QByteArray()
        << "^Not converted: \\S+/shared/films is a link another user made in a folder everyone "
           "can write to; it is not followed, as it may lead to a file of yours\\. Nothing was "
           "written\\.$"
        << 1 << -1.0 << (mine + QByteArrayList{"{s}/films"});
    QTest::newRow("the user's own link to the thesis: the question names it, n")
        << QByteArray("ln -s {h}/thesis.avi {s}/output.avi") << QByteArray() << QStringList()
        << QByteArray("{clip}")
        << QByteArray("{s}/output.avi") << QByteArray()
        << QByteArray("File '{s}/output.avi' already exists. It is a link to '{h}/thesis.avi': "
                      "that file would be replaced. Overwrite? [y/N] ")
        << QByteArray("n\n")
        << "^Not converted: \\S+/shared/output.avi was there before this run and is left in place\\.$"
        << 1 << -1.0 << (mine + QByteArrayList{"{s}/output.avi"});
    QTest::newRow("another user's link to the private video as the source, -y: not followed")
        << QByteArray() << QByteArray("ln -s {h}/private.mp4 {s}/clip.mp4") << QStringList{"-y"}
        << QByteArray("{s}/clip.mp4")
        << QByteArray("{s}/output.avi") << QByteArray() << QByteArray() << QByteArray()
        << "^Not converted: \\S+/shared/clip.mp4 is a link another user made in a folder "
           "everyone can write to; it is not followed, as it may lead to a file of yours\\. "
           "Nothing was written\\.$"
        << 1 << -1.0 << mine;
    QTest::newRow("the source swapped for a link to the private video at the question, y")
        << QByteArray("printf old > {s}/output.avi")
        << QByteArray("cp {clip} {s}/clip.mp4 && chmod 644 {s}/clip.mp4") << QStringList()
        << QByteArray("{s}/clip.mp4")
        << QByteArray("{s}/output.avi")
        << QByteArray("mv {s}/clip.mp4 {s}/clip-was.mp4 && ln -s {h}/private.mp4 {s}/clip.mp4")
        << QByteArray() << QByteArray("y\n")
        << "^Written \\S+/shared/output.avi: \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\.$" << 0 << 2.0
        << mine;
    // clang-format on
}

void TestFrontShared::sharedFolder()
{
    QFETCH(QByteArray, setUp);
    QFETCH(QByteArray, planted);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, atQuestion);
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, answer);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(double, seconds);
    QFETCH(QByteArrayList, kept);

    QCOMPARE(shell("find '" + m_shared + "' -mindepth 1 -delete"), 0);
    if (!setUp.isEmpty())
        QCOMPARE(shell(filled(setUp)), 0);
    if (!planted.isEmpty())
        QCOMPARE(asOther(planted), 0);
    QMap<QByteArray, QByteArray> before;
    for (const QByteArray &file : kept)
        before[file] = proof(filled(file));

    const QStringList command =
        QStringList{FrontFixture::front()}
        + FrontFixture::conversion(3, QFile::decodeName(filled(input)),
                                   QFile::decodeName(filled(output)), options);
    PtyRun console(command, QFile::decodeName(m_shared));
    if (!answer.isEmpty()) {
        QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
        if (!question.isEmpty())
            QVERIFY2(console.said().contains(filled(question)), console.said().constData());
        if (!atQuestion.isEmpty()) {
            QCOMPARE(asOther(atQuestion), 0);
            // The swapped clip's facts were looked at before the question.
            QVERIFY2(console.said().contains("0:02 long, 160x120"), console.said().constData());
        }
        QVERIFY(console.type(answer));
    }
    const int ended = console.finish();
    const QByteArray last = FrontFixture::lastLine(console.said());
    qInfo("%s: status %d; last line: %s", QTest::currentDataTag(), ended, last.constData());
    QVERIFY2(QRegularExpression(said).match(QString::fromUtf8(last)).hasMatch(),
             console.said().constData());
    QCOMPARE(ended, status);
    for (const QByteArray &file : kept)
        QCOMPARE(proof(filled(file)), before[file]);
    if (seconds >= 0)
        QVERIFY2(qAbs(secondsOf(filled(output)) - seconds) < 0.15,
                 QByteArray::number(secondsOf(filled(output))).constData());
}

QTEST_GUILESS_MAIN(TestFrontShared)
#include "tst_frontshared.moc"
