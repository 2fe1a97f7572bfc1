// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "ArgumentLists.h"
#include "system/CommandText.h"

namespace {

// Checks how an argument list becomes one line of text, in two forms: one for people to read,
// quoted as a POSIX shell would want it, and one that Windows programs split back into the same
// arguments. The rows go from plain words to spaces, quotes, backslashes and empty arguments. This
// helper makes lists from simple text; arguments holding spaces are listed one by one instead.
QStringList words(const QString &text)
{
    return text.split(' ', Qt::SkipEmptyParts);
}

}  // namespace

class TestFrontCommandText : public QObject
{
    Q_OBJECT

private slots:
    void readableCommand_data();
    void readableCommand();
    void windowsCommandLine_data();
    void windowsCommandLine();
};

void TestFrontCommandText::readableCommand_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << words("/usr/bin/ffmpeg -i a.mpg -s 320x240 -b:v 150k o.avi")
                           << "/usr/bin/ffmpeg -i a.mpg -s 320x240 -b:v 150k o.avi";
    QTest::newRow("spaces") << QStringList{"ffmpeg", "-i", "/my videos/a b.mpg"}
                            << R"(ffmpeg -i "/my videos/a b.mpg")";
    // Inside double quotes a shell still reads the quote, dollar, backtick and backslash, so these
    // get a backslash; the apostrophe just needs the quotes around it.
    QTest::newRow("shell characters") << QStringList{"x", R"(a"b$c`d\e)", "f'g"}
                                      << R"(x "a\"b\$c\`d\\e" "f'g")";
    // Without the quotes an empty argument would vanish from the line.
    QTest::newRow("empty") << QStringList{"ffmpeg", "-i", ""} << R"(ffmpeg -i "")";
    // clang-format on
}

void TestFrontCommandText::readableCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The leading :: is needed, as the slot of the same name hides the function under test.
    QCOMPARE(QString::fromStdString(::readableCommand(toStd(arguments))), expected);
}

void TestFrontCommandText::windowsCommandLine_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringList{R"(C:\bin\ffmpeg.exe)", "-i", R"(C:\a.mpg)"}
                           << R"(C:\bin\ffmpeg.exe -i C:\a.mpg)";
    QTest::newRow("spaces") << QStringList{R"(C:\Program Files\ffmpeg.exe)", R"(C:\My Videos\a b.avi)"}
                            << R"("C:\Program Files\ffmpeg.exe" "C:\My Videos\a b.avi")";
    QTest::newRow("quote") << QStringList{"x", R"(a"b)"} << R"(x "a\"b")";
    // Backslashes count just before a quote: the 2 are doubled to 4, and a fifth escapes the
    // quote.
    QTest::newRow("backslashes before a quote") << QStringList{"x", R"(a\\"b)"} << R"(x "a\\\\\"b")";
    // The last backslash is doubled, or it would escape the closing quote.
    QTest::newRow("trailing backslash") << QStringList{"x", R"(C:\My Videos\)"} << R"(x "C:\My Videos\\")";
    QTest::newRow("empty") << QStringList{"x", ""} << R"(x "")";
    // clang-format on
}

void TestFrontCommandText::windowsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(::windowsCommandLine(toStd(arguments))), expected);
}

QTEST_APPLESS_MAIN(TestFrontCommandText)
#include "tst_frontcommandtext.moc"
