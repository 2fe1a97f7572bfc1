// SPDX-License-Identifier: GPL-3.0-or-later
// The new video's name beside output.avi through the real front and the
// real FFmpeg: when output.avi is replaced by the user at the last moment
// and output-new.avi is taken too, the video goes under the next free name,
// output-new-2.avi, and nothing of the user's is touched. When every name
// it could take is taken, it is kept all the same, and the last line says
// why it is beside output.avi.
#include <QtTest>

#include "FrontFixture.h"
#include "PtyRun.h"

class TestFrontBeside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nextFreeName_data();
    void nextFreeName();

private:
    QTemporaryDir m_root;
    QString m_clip;
};

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

}  // namespace

void TestFrontBeside::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY2(QFileInfo::exists(FrontFixture::front()), qPrintable(FrontFixture::front()));
    // The records of named partials go here, not into the user's home.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.filePath("state")));
    m_clip = m_root.filePath("short.mp4");
    QByteArray said;
    QVERIFY2(
        FrontFixture::makeClip(
            m_clip, {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "mpeg4"}, &said),
        said.constData());
}

void TestFrontBeside::cleanupTestCase()
{
    qunsetenv("XDG_STATE_HOME");
}

void TestFrontBeside::nextFreeName_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("taken");  // names beside output.avi the user has already; {pid}: the front's
    QTest::addColumn<bool>("atQuestion");    // the names are taken while the question waits, not before
    QTest::addColumn<bool>("outputChanges"); // output.avi is replaced just before the new video takes it
    QTest::addColumn<QString>("placed");     // the name the new video gets, a pattern
    QTest::addColumn<QString>("note");       // the end of the last line

    const QString changed = "\\S+/output.avi appeared or changed during the conversion and is left as it is\\.";
    QTest::newRow("output-new.avi taken") << QStringList{"output-new.avi"} << false << true << "output-new-2\\.avi"
                                          << changed;
    QTest::newRow("output-new.avi and -2 taken") << QStringList{"output-new.avi", "output-new-2.avi"} << false << true
                                                 << "output-new-3\\.avi" << changed;
    // Another user has every numbered name: the video is kept all the same.
    QStringList numbered{"output-new.avi"};
    for (int number = 2; number < 1000; ++number)
        numbered << QString("output-new-%1.avi").arg(number);
    QTest::newRow("every numbered name taken") << numbered << false << true << "output-new-[a-z0-9]{8}\\.avi"
                                               << changed;
    // The names the new video would get for the swap are all taken: output.avi
    // did not change, and the line does not say it did.
    QStringList swapNames;
    for (int attempt = 0; attempt < 102; ++attempt)
        swapNames << QString("output.part-{pid}-%1.avi").arg(attempt);
    QTest::newRow("the names for the swap taken")
        << swapNames << true << false << "output-new\\.avi"
        << "A name it needed beside \\S+/output.avi was taken by another file during the conversion; "
           "\\S+/output.avi is left as it is\\.";
    // clang-format on
}

void TestFrontBeside::nextFreeName()
{
    QFETCH(QStringList, taken);
    QFETCH(bool, atQuestion);
    QFETCH(bool, outputChanges);
    QFETCH(QString, placed);
    QFETCH(QString, note);

    // A folder a row, named without spaces, as the last line is matched by \S+.
    const QString work = m_root.filePath(QString(QTest::currentDataTag()).replace(" ", "-"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QFile::copy(m_clip, work + "/output.avi"));
    const QByteArray mine = contentOf(work + "/output.avi");
    write(work + "/theirs", "theirs");
    const auto takeNames = [&](qint64 pid) {
        for (QString name : taken) {
            name.replace("{pid}", QString::number(pid));
            write(work + "/" + name, name.toUtf8());
        }
    };
    if (!atQuestion)
        takeNames(0);
    // A library loaded into the front runs this just before any rename onto
    // output.avi: the user's file changes after the yes.
    QByteArrayList environment{
        // A front built with AddressSanitizer finds the library loaded before it.
        "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
    if (outputChanges)
        environment << "LD_PRELOAD=" BEFORE_RENAME_LIBRARY
                    << "VEXOR_TEST_BEFORE_RENAME=mv '" + QFile::encodeName(work) + "/theirs' '"
                           + QFile::encodeName(work) + "/output.avi'";
    QByteArrayList command;
    for (const QString &word : QStringList{FrontFixture::front()}
                                   + FrontFixture::conversion(3, m_clip, work + "/output.avi"))
        command << QFile::encodeName(word);
    PtyRun console(command, QFile::encodeName(work), PtyRun::Errors::ToTerminal, environment);
    const qint64 front = console.pid();
    QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
    if (atQuestion)
        takeNames(front);
    QVERIFY(console.type("y\n"));
    const int ended = console.finish();
    QVERIFY2(ended == 0, console.said().constData());
    const QString last = QString::fromUtf8(FrontFixture::lastLine(console.said()));
    const QRegularExpressionMatch match =
        QRegularExpression("^Written \\S+/(" + placed
                           + "): \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\. " + note + "$")
            .match(last);
    QVERIFY2(match.hasMatch(), console.said().constData());
    QCOMPARE(contentOf(work + "/output.avi"), outputChanges ? QByteArray("theirs") : mine);
    // The user's files are as they were, each holding its own name.
    for (QString name : taken) {
        name.replace("{pid}", QString::number(atQuestion ? front : 0));
        QCOMPARE(contentOf(work + "/" + name), name.toUtf8());
    }
    QVERIFY(FrontFixture::probe(work + "/" + match.captured(1), "v:0", "stream=codec_name")
                .startsWith("mpeg4"));
}

QTEST_GUILESS_MAIN(TestFrontBeside)
#include "tst_frontbeside.moc"
