// SPDX-License-Identifier: GPL-3.0-or-later
// The console in the terminal's encoding, through the real front and the
// real FFmpeg in a pseudo-terminal: without a UTF-8 locale (LANG and LC_ALL
// unset, as some session starters leave them) every byte the front writes
// is ASCII, the window's title among them, and a name in other languages is
// shown with escapes; with a UTF-8 locale, or through a pipe, the text goes
// as UTF-8. An 8-bit terminal takes UTF-8's bytes 0x80 to 0x9F for C1
// controls: the title's en dash cut its sequence short, the rest of it was
// left on the progress line, which wrapped, and the lines piled up.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include "PtyRun.h"
#include "QualityPresets.h"

namespace {

constexpr const char *Front = ENCODER_FRONT;

// A name in other languages, as the file system holds it.
const QByteArray ClipName = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.mp4";

// Every title sequence's text, in order.
QByteArrayList titlesOf(const QByteArray &text)
{
    QByteArrayList titles;
    auto matches =
        QRegularExpression("\x1b\\]0;([^\x07]*)\x07").globalMatch(QString::fromLatin1(text));
    while (matches.hasNext())
        titles << matches.next().captured(1).toLatin1();
    return titles;
}

}  // namespace

class TestFrontConsoleLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void encoding_data();
    void encoding();

private:
    QTemporaryDir m_dir;
};

void TestFrontConsoleLocale::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(Front), Front);
    QProcess make;
    make.start("ffmpeg",
               {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3",
                "-f", "lavfi", "-i", "sine=f=440:d=3", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "2",
                QFile::decodeName(QFile::encodeName(m_dir.path()) + '/' + ClipName)});
    QVERIFY(make.waitForFinished(60000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
}

void TestFrontConsoleLocale::encoding_data()
{
    // clang-format off
    QTest::addColumn<QByteArrayList>("locale");  // set, or taken out when bare
    QTest::addColumn<bool>("pipe");              // the front's messages to a pipe
    QTest::addColumn<bool>("ascii");             // everything written is ASCII
    QTest::addColumn<QByteArray>("shownName");   // the clip's name in the header
    QTest::addColumn<QByteArray>("dash");        // between the title's state and the name

    const QByteArrayList unset{"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"};
    const QByteArray escaped = "caf\\xC3\\xA9 \\xE6\\x97\\xA5\\xE6\\x9C\\xAC.mp4";
    const QByteArray enDash = "\xE2\x80\x93";
    QTest::newRow("LANG and LC_ALL unset") << unset << false << true << escaped << QByteArray("-");
    QTest::newRow("LANG=C") << QByteArrayList{"LANG=C", "LC_ALL", "LC_CTYPE"} << false << true
                            << escaped << QByteArray("-");
    QTest::newRow("LANG=C.UTF-8") << QByteArrayList{"LANG=C.UTF-8", "LC_ALL", "LC_CTYPE"} << false
                                  << false << ClipName << enDash;
    QTest::newRow("LC_CTYPE=C.UTF-8, LANG unset")
        << QByteArrayList{"LC_CTYPE=C.UTF-8", "LANG", "LC_ALL"} << false << false << ClipName
        << enDash;
    QTest::newRow("LC_ALL=C over LANG=C.UTF-8")
        << QByteArrayList{"LC_ALL=C", "LANG=C.UTF-8", "LC_CTYPE"} << false << true << escaped
        << QByteArray("-");
    QTest::newRow("a locale not installed")
        << QByteArrayList{"LANG=xx_NOWHERE.UTF-8", "LC_ALL", "LC_CTYPE"} << false << true << escaped
        << QByteArray("-");
    QTest::newRow("LANG unset, through a pipe")
        << unset << true << false << ClipName << QByteArray();
    // clang-format on
}

void TestFrontConsoleLocale::encoding()
{
    QFETCH(QByteArrayList, locale);
    QFETCH(bool, pipe);
    QFETCH(bool, ascii);
    QFETCH(QByteArray, shownName);
    QFETCH(QByteArray, dash);

    const QByteArray folder = QFile::encodeName(m_dir.path());
    const QByteArray work = folder + "/work";
    QDir(QFile::decodeName(work)).removeRecursively();
    QDir().mkpath(QFile::decodeName(work));
    // Read at four times real speed, so that FFmpeg's progress, which
    // comes every half second, is seen on the way.
    QByteArrayList command{Front, "-readrate", "4", "-i", folder + '/' + ClipName};
    for (const QString &option :
         QString::fromStdString(qualityPreset(3).options).split(' ', Qt::SkipEmptyParts))
        command << option.toUtf8();
    command << work + "/output.avi";
    PtyRun front(command, work, pipe ? PtyRun::Errors::ToPipe : PtyRun::Errors::ToTerminal, locale);
    QCOMPARE(front.finish(), 0);
    const QByteArray said = front.said();
    qInfo("%s: %s", QTest::currentDataTag(), said.simplified().left(200).constData());

    QVERIFY2(said.contains("Source: " + folder + '/' + shownName + '\n'), said.constData());
    QVERIFY2(said.contains("-i \"" + folder + '/' + shownName + "\""), said.constData());
    QVERIFY2(QRegularExpression("\nWritten \\S+/output.avi: \\d+(\\.\\d)? kB, 3\\.\\d s\\.\n*$")
                 .match(QString::fromLatin1(said))
                 .hasMatch(),
             said.constData());
    const auto high = std::find_if(said.begin(), said.end(),
                                   [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    if (ascii)
        QVERIFY2(high == said.end(),
                 qPrintable(QString("a byte 0x%1 at %2 in: %3")
                                .arg(uint(static_cast<unsigned char>(*high)), 2, 16)
                                .arg(high - said.begin())
                                .arg(QString::fromLatin1(said))));

    const QByteArrayList titles = titlesOf(said);
    if (pipe) {
        QVERIFY2(titles.isEmpty() && !said.contains('\x1b') && !said.contains('\r'),
                 said.constData());
        return;
    }
    // Each title exact: "42 % - Vexor Video Converter" on the way, then
    // "Done - Vexor Video Converter"; nothing of one outside its sequence.
    QVERIFY2(titles.size() >= 3, titles.join('|').constData());
    for (const QByteArray &title : titles.mid(0, titles.size() - 1)) {
        QVERIFY2(QRegularExpression("^\\d{1,2} % "
                                    + QRegularExpression::escape(QString::fromLatin1(dash))
                                    + " Vexor Video Converter$")
                     .match(QString::fromLatin1(title))
                     .hasMatch(),
                 title.constData());
    }
    QCOMPARE(titles.last(), "Done " + dash + " Vexor Video Converter");
    const QString withoutTitles =
        QString::fromLatin1(said).remove(QRegularExpression("\x1b\\]0;[^\x07]*\x07"));
    QVERIFY2(!withoutTitles.contains("Vexor Video Converter"), said.constData());
    // The progress is one line written over in place: from its first draw
    // to its last, carriage returns only.
    const qsizetype first = said.indexOf("\r[");
    const qsizetype last = said.indexOf("100 %");
    QVERIFY2(first >= 0 && last > first && !said.mid(first, last - first).contains('\n'),
             said.constData());
}

QTEST_GUILESS_MAIN(TestFrontConsoleLocale)
#include "tst_frontconsolelocale.moc"
