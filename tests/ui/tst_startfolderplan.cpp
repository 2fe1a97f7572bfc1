// SPDX-License-Identifier: GPL-3.0-or-later
// Where a start of the Windows program works, and when the front is copied
// into its work folder.

#include <QtTest>

#include "StartFolderPlan.h"

// Table-driven checks of planStartFolder() and copiesFront(). Qt Test runs plan() and copies()
// once for each row that the matching _data() slot adds, and the row's values are fetched by
// column name. Paths are passed as plain text and no folder is created here.
class TestStartFolderPlan : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void copies_data();
    void copies();
};

const QString Program = QStringLiteral("C:\\Program Files\\Vexor Video Converter");
const QString Videos = QStringLiteral("C:\\Users\\ann\\Videos");
// Forward slashes throughout: QCOMPARE on strings is exact, so the plan has to turn the
// backslashes of Videos round.
const QString Work = QStringLiteral("C:/Users/ann/Videos/Vexor Video Converter");

void TestStartFolderPlan::plan_data()
{
    // clang-format off
    QTest::addColumn<bool>("installed");
    // Each row streams its values in the order of these columns, with the same types.
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("holdsEncoder");
    QTest::addColumn<QString>("videos");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("fails");

    QTest::newRow("the Start menu: the program's own folder")
        << true << Program << true << Videos << false << Work << false;
    // Compared as plain text, this folder would differ from Program and, holding an encoder, count
    // as one to stay in, like D:\clips below.
    QTest::newRow("the program's own folder in other letter case, slashes")
        << true << QStringLiteral("c:/program files/VEXOR video converter/") << true << Videos
        << false << Work << false;
    QTest::newRow("a folder of the user's with an ffmpeg.exe")
        << true << QStringLiteral("D:\\clips") << true << Videos << true << QString() << false;
    QTest::newRow("a folder without an ffmpeg.exe")
        << true << QStringLiteral("C:\\Users\\ann") << false << Videos << false << Work << false;
    // Simply appending "/" and the name would leave a doubled separator here.
    QTest::newRow("the Videos folder with a trailing backslash")
        << true << QStringLiteral("C:\\Users\\ann") << false
        << QStringLiteral("C:\\Users\\ann\\Videos\\") << false << Work << false;
    // Same input as the first row but for installed, which alone turns the answer to staying.
    QTest::newRow("portable: in its own folder")
        << false << Program << true << Videos << true << QString() << false;
    QTest::newRow("portable: in a folder without an ffmpeg.exe")
        << false << QStringLiteral("C:\\Users\\ann") << false << Videos << true << QString()
        << false;
    QTest::newRow("no Videos folder")
        << true << Program << true << QString() << false << QString() << true;
    // clang-format on
}

void TestStartFolderPlan::plan()
{
    QFETCH(bool, installed);
    QFETCH(QString, current);
    QFETCH(bool, holdsEncoder);
    QFETCH(QString, videos);
    QFETCH(bool, stay);
    QFETCH(QString, work);
    QFETCH(bool, fails);

    // Current and Program are both strings, so swapping them would still compile.
    const StartPlan plan = planStartFolder({current, Program, installed, holdsEncoder, videos});
    QCOMPARE(plan.stay, stay);
    QCOMPARE(plan.work, work);
    // Only the presence of a problem text is checked, not its wording.
    QCOMPARE(!plan.problem.isEmpty(), fails);
}

void TestStartFolderPlan::copies_data()
{
    // clang-format off
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("copies");

    QTest::newRow("nothing there") << int(FoundFront::Missing) << true;
    QTest::newRow("the installed front's copy") << int(FoundFront::Ours) << false;
    QTest::newRow("an older front") << int(FoundFront::OlderFront) << true;
    QTest::newRow("a file of the user's") << int(FoundFront::UsersOwn) << false;
    // clang-format on
}

void TestStartFolderPlan::copies()
{
    QFETCH(int, found);
    QFETCH(bool, copies);
    QCOMPARE(copiesFront(FoundFront(found)), copies);
}

QTEST_GUILESS_MAIN(TestStartFolderPlan)
#include "tst_startfolderplan.moc"
