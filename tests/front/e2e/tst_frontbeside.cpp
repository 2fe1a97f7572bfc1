// The new video's name beside output.avi through the real front and the
// real FFmpeg: when output.avi is replaced by the user at the last moment
// and output-new.avi is taken too, the video goes under the next free name,
// output-new-2.avi, and nothing of the user's is touched.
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

} // namespace

void TestFrontBeside::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY2(QFileInfo::exists(FrontFixture::front()), qPrintable(FrontFixture::front()));
    // The records of named partials go here, not into the user's home.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.filePath("state")));
    m_clip = m_root.filePath("short.mp4");
    QByteArray said;
    QVERIFY2(FrontFixture::makeClip(m_clip, {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "mpeg4"},
                                    &said),
             said.constData());
}

void TestFrontBeside::cleanupTestCase()
{
    qunsetenv("XDG_STATE_HOME");
}

void TestFrontBeside::nextFreeName_data()
{
    QTest::addColumn<QStringList>("taken");  // names beside output.avi the user has already
    QTest::addColumn<QString>("placed");     // the name the new video gets

    QTest::newRow("output-new.avi taken") << QStringList{"output-new.avi"} << "output-new-2.avi";
    QTest::newRow("output-new.avi and -2 taken") << QStringList{"output-new.avi", "output-new-2.avi"}
                                                 << "output-new-3.avi";
}

void TestFrontBeside::nextFreeName()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, placed);

    // A folder a row, named without spaces, as the last line is matched by \S+.
    const QString work = m_root.filePath(QString(QTest::currentDataTag()).replace(" ", "-"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QFile::copy(m_clip, work + "/output.avi"));
    write(work + "/theirs", "theirs");
    for (const QString &name : taken)
        write(work + "/" + name, name.toUtf8());
    // A library loaded into the front runs this just before any rename onto
    // output.avi: the user's file changes after the yes.
    const QByteArrayList environment{
        "LD_PRELOAD=" BEFORE_RENAME_LIBRARY,
        "VEXOR_TEST_BEFORE_RENAME=mv '" + QFile::encodeName(work) + "/theirs' '" + QFile::encodeName(work)
            + "/output.avi'",
        // A front built with AddressSanitizer finds the library loaded before it.
        "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
    QByteArrayList command;
    for (const QString &word :
         QStringList{FrontFixture::front()} + FrontFixture::conversion(3, m_clip, work + "/output.avi"))
        command << QFile::encodeName(word);
    PtyRun console(command, QFile::encodeName(work), PtyRun::Errors::ToTerminal, environment);
    QVERIFY2(console.waitFor("Overwrite? [y/N] "), console.said().constData());
    QVERIFY(console.type("y\n"));
    const int ended = console.finish();
    QVERIFY2(ended == 0, console.said().constData());
    const QString last = QString::fromUtf8(FrontFixture::lastLine(console.said()));
    QVERIFY2(QRegularExpression("^Written \\S+/" + QRegularExpression::escape(placed)
                                + ": \\d+(\\.\\d)? (bytes|kB|MB), 2\\.[01] s\\. \\S+/output.avi appeared or changed during the "
                                  "conversion and is left as it is\\.$")
                 .match(last)
                 .hasMatch(),
             console.said().constData());
    QCOMPARE(contentOf(work + "/output.avi"), QByteArray("theirs"));
    for (const QString &name : taken)
        QCOMPARE(contentOf(work + "/" + name), name.toUtf8());
    QVERIFY(FrontFixture::probe(work + "/" + placed, "v:0", "stream=codec_name").startsWith("mpeg4"));
}

QTEST_GUILESS_MAIN(TestFrontBeside)
#include "tst_frontbeside.moc"
