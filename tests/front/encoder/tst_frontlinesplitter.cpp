// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's streams cut into lines, whatever the pieces they come in.
#include <QtTest>

#include "encoder/LineSplitter.h"

// Checks how a LineSplitter turns pieces of text into lines. Each row gives the pieces, the
// characters that end a line, those left out and the longest line kept. The pieces go through one
// splitter in order, its callback collects each finished line with the end that closed it, and
// what is left without an end is then fetched with rest().
class TestFrontLineSplitter : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
};

void TestFrontLineSplitter::split_data()
{
    // clang-format off
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("ends");
    QTest::addColumn<QByteArray>("ignored");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QByteArrayList>("lines");  // each with its end after a '|'
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("messages") << QByteArrayList{"one\ntwo\rthree"} << QByteArray("\n\r") << QByteArray() << 100
                              << QByteArrayList{"one|\n", "two|\r"} << QByteArray("three");
    // A piece without an end yields no line: "fr" and "ame=1" wait until the newline opening the
    // third piece closes "frame=1".
    QTest::newRow("a line over pieces") << QByteArrayList{"fr", "ame=1", "\nx"} << QByteArray("\n") << QByteArray()
                                        << 100 << QByteArrayList{"frame=1|\n"} << QByteArray("x");
    // Ignored characters vanish wherever they stand, also inside a line: "b\r=2" becomes "b=2".
    QTest::newRow("carriage return left out") << QByteArrayList{"a=1\r\nb\r=2\n"} << QByteArray("\n")
                                              << QByteArray("\r") << 100
                                              << QByteArrayList{"a=1|\n", "b=2|\n"} << QByteArray();
    // Each end closes a line of its own, so a carriage return and newline that are both ends give
    // two empty lines.
    QTest::newRow("empty lines") << QByteArrayList{"\r\n"} << QByteArray("\n\r") << QByteArray() << 100
                                 << QByteArrayList{"|\r", "|\n"} << QByteArray();
    // With room for 4 characters, "abcd" is kept and "efgh" dropped up to the newline. The limit
    // then starts anew, and "ij" is what remains.
    QTest::newRow("long line keeps its start") << QByteArrayList{"abcdef", "gh\nij"} << QByteArray("\n")
                                               << QByteArray() << 4 << QByteArrayList{"abcd|\n"} << QByteArray("ij");
    QTest::newRow("nothing") << QByteArrayList{} << QByteArray("\n") << QByteArray() << 4 << QByteArrayList{}
                             << QByteArray();
    // clang-format on
}

void TestFrontLineSplitter::split()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, ends);
    QFETCH(QByteArray, ignored);
    QFETCH(int, longest);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, rest);

    // The constructor takes the limit before the ignored characters, unlike the order of the
    // columns.
    LineSplitter splitter(ends.toStdString(), std::size_t(longest), ignored.toStdString());
    QByteArrayList seen;
    for (const QByteArray &piece : pieces) {
        splitter.take(piece.constData(), std::size_t(piece.size()),
                      [&](const std::string &line, char end) {
                          seen << QByteArray::fromStdString(line) + '|' + end;
                      });
    }
    QCOMPARE(seen, lines);
    // Fetching the rest also empties it, so the order of these two checks matters.
    QCOMPARE(QByteArray::fromStdString(splitter.rest()), rest);
    // Taken: the splitter starts afresh.
    QCOMPARE(QByteArray::fromStdString(splitter.rest()), QByteArray());
}

QTEST_APPLESS_MAIN(TestFrontLineSplitter)
#include "tst_frontlinesplitter.moc"
