// SPDX-License-Identifier: GPL-3.0-or-later
// The names the front gives the files it makes beside the output, the same
// on every system.
#include <QtTest>

#include "files/OutputFile.h"

// Checks two pure text functions of OutputFile: the names built from the output's name for a
// partial and for a new video beside it, and the words for something at the output's path that is
// not a plain file. Each row hands over a name with a number, or a link flag with a type letter,
// and compares the whole resulting text. Nothing is created on disk.
class TestFrontOutputNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void kinds_data();
    void kinds();
};

// The mark goes before the ending, which starts at the last dot: my.video.avi with 3 gives
// my.video, then .part-42-3 or -new-3, then .avi.
void TestFrontOutputNames::names_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("partial");  // the partial's name for the number as an attempt
    QTest::addColumn<QString>("beside");   // the new video's name beside for the number

    QTest::newRow("first") << "output.avi" << 1 << "output.part-42-1.avi" << "output-new.avi";
    QTest::newRow("second") << "output.avi" << 2 << "output.part-42-2.avi" << "output-new-2.avi";
    // A partial leaves its attempt out for 0 only, while the name beside leaves its number out for
    // 0 and 1 alike.
    QTest::newRow("attempt 0") << "output.avi" << 0 << "output.part-42.avi" << "output-new.avi";
    QTest::newRow("two dots") << "my.video.avi" << 3 << "my.video.part-42-3.avi" << "my.video-new-3.avi";
    QTest::newRow("no ending") << "output" << 1 << "output.part-42-1" << "output-new";
    // A dot in first place starts no ending, so the mark goes behind the whole name.
    QTest::newRow("leading dot") << ".avi" << 1 << ".avi.part-42-1" << ".avi-new";
    // The last dot is an ending of its own here and moves behind the mark.
    QTest::newRow("ending alone") << "output." << 1 << "output.part-42-1." << "output-new.";
    // clang-format on
}

void TestFrontOutputNames::names()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, partial);
    QFETCH(QString, beside);

    const std::string given = name.toStdString();
    QCOMPARE(QString::fromStdString(OutputFile::partialName(given, 42, number)), partial);
    QCOMPARE(QString::fromStdString(OutputFile::besideName(given, number)), beside);
}

// The link flag only puts "a link to" before the words for the same letter; the letter alone picks
// the kind, and c and b share one word.
void TestFrontOutputNames::kinds_data()
{
    // clang-format off
    QTest::addColumn<bool>("link");
    QTest::addColumn<QChar>("type");
    QTest::addColumn<QString>("words");  // what a refusal calls it

    QTest::newRow("folder") << false << QChar('d') << "a folder";
    QTest::newRow("FIFO") << false << QChar('p') << "a FIFO (a named pipe)";
    QTest::newRow("character device") << false << QChar('c') << "a device";
    QTest::newRow("block device") << false << QChar('b') << "a device";
    QTest::newRow("socket") << false << QChar('s') << "a socket";
    // The letter n is paired with a link here, as a name that leads nowhere can still exist only
    // when it is a link.
    QTest::newRow("link to nothing") << true << QChar('n') << "a link to nothing";
    QTest::newRow("link to /dev/null") << true << QChar('c') << "a link to a device";
    QTest::newRow("link to a folder") << true << QChar('d') << "a link to a folder";
    QTest::newRow("link to a FIFO") << true << QChar('p') << "a link to a FIFO (a named pipe)";
    QTest::newRow("something else") << false << QChar('o') << "something that is not a file";
    // clang-format on
}

void TestFrontOutputNames::kinds()
{
    QFETCH(bool, link);
    QFETCH(QChar, type);
    QFETCH(QString, words);
    QCOMPARE(QString::fromStdString(OutputFile::kindText(link, type.toLatin1())), words);
}

QTEST_APPLESS_MAIN(TestFrontOutputNames)
#include "tst_frontoutputnames.moc"
