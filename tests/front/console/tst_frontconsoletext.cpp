// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line the console shows for a state and a width, and the
// plain lines it writes instead without a terminal.

#include <QtTest>

#include "console/ProgressText.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    // Zero counts as known, as the row for the start of a run needs.
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

EncoderProgress progressAt(double position, double speed)
{
    EncoderProgress progress;
    progress.positionSeconds = known(position);
    progress.speed = known(speed);
    return progress;
}

}  // namespace

// progressLine() depends on its arguments alone, while plainLines() makes a series of calls that
// share a step.
class TestConsoleText : public QObject
{
    Q_OBJECT

private slots:
    void progressLine_data();
    void progressLine();
    void plainLines_data();
    void plainLines();
};

void TestConsoleText::progressLine_data()
{
    // clang-format off
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    // 25.2 of 60 s is 42 %, and 16.8 of 40 marks is cut to 16. The 34.8 s left at 2.0x take 17.4
    // s, shown as 0:17. The line has 79 characters.
    QTest::newRow("wide terminal: bar of 40")
        << 25.2 << 60.0 << 2.0 << false << 80
        << "[################------------------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    // The text takes 36 characters, and the bar of 20 with its brackets and a space 23: 59 in all,
    // one less than the width.
    QTest::newRow("60 columns: a shorter bar")
        << 25.2 << 60.0 << 2.0 << false << 60
        << "[########------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    QTest::newRow("40 columns: no bar")
        << 25.2 << 60.0 << 2.0 << false << 40 << " 42 %  0:25 of 1:00  2.0x  0:17 left";
    // These are 19 characters. Speed and time left are dropped, and the last column stays free.
    QTest::newRow("20 columns: cut, never the last column")
        << 25.2 << 60.0 << 2.0 << false << 20 << " 42 %  0:25 of 1:00";
    QTest::newRow("start: speed not yet known")
        << 0.0 << 60.0 << -1.0 << false << 80
        << "[----------------------------------------]   0 %  0:00 of 1:00";
    // 68.98 % is cut to 68, not rounded up. The 1675 s left at 12.4x take 135 s, or 2:15; this
    // speed is shown without a decimal, unlike 9.6x below.
    QTest::newRow("hours, fast") << 3725.0 << 5400.0 << 12.4 << false << 60
                                 << "[##########-----]  68 %  1:02:05 of 1:30:00  12x  2:15 left";
    // The position is held at the length and the time left at zero; 100 % is kept for a good end.
    QTest::newRow("past the length, not ended: 99 %")
        << 61.0 << 60.0 << 1.0 << false << 40 << " 99 %  1:00 of 1:00  1.0x  0:00 left";
    QTest::newRow("good end: 100 %, no speed or time left")
        << 59.9 << 60.0 << 3.0 << true << 80
        << "[########################################] 100 %  1:00 of 1:00";
    QTest::newRow("length unknown: position and speed")
        << 41.0 << -1.0 << 9.6 << false << 80 << "0:41 converted  9.6x";
    QTest::newRow("length unknown, ended") << 41.0 << -1.0 << 9.6 << true << 80 << "0:41 converted";
    // clang-format on
}

void TestConsoleText::progressLine()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, speed);
    QFETCH(bool, finished);
    QFETCH(int, width);
    QFETCH(QString, line);

    // The :: is needed: inside the class the plain name means the test slot, which hides the
    // function under test.
    const std::string shown =
        ::progressLine(progressAt(position, speed), known(duration), finished, width);
    QCOMPARE(QString::fromStdString(shown), line);
    QVERIFY(int(shown.size()) < width);
}

void TestConsoleText::plainLines_data()
{
    // clang-format off
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("positions");  // then the good end at the last one
    QTest::addColumn<QStringList>("lines");

    // 5 s is 8 %, so nothing is said; 7 s is 11 % and passes 10. From 21 % to 51 % only 50 is
    // told, not 30 and 40. The 26.5 s left after 7 s are rounded to 0:27.
    QTest::newRow("a tenth at a time, the highest passed, then 100 %")
        << 60.0 << QList<double>{5, 7, 13, 31, 58}
        << QStringList{"Converted 10 %: 0:07 of 1:00, 2.0x, 0:27 left.",
                       "Converted 20 %: 0:13 of 1:00, 2.0x, 0:24 left.",
                       "Converted 50 %: 0:31 of 1:00, 2.0x, 0:15 left.",
                       "Converted 90 %: 0:58 of 1:00, 2.0x, 0:01 left.",
                       "Converted 100 %: 1:00 of 1:00."};
    // 30 s is below the first minute, and 65 and 140 s fall in minutes already told. The end is
    // told anyway, without a speed.
    QTest::newRow("length unknown: a line a minute")
        << -1.0 << QList<double>{30, 61, 65, 130, 140}
        << QStringList{"Converted 1:01 of video, 2.0x.", "Converted 2:10 of video, 2.0x.",
                       "Converted 2:20 of video."};
    // clang-format on
}

void TestConsoleText::plainLines()
{
    QFETCH(double, duration);
    QFETCH(QList<double>, positions);
    QFETCH(QStringList, lines);

    QStringList said;
    // One variable goes through all the calls of a row, so that a tenth or minute already told is
    // not told again. It starts at zero for each row.
    int step = 0;
    for (int index = 0; index < positions.size(); ++index) {
        if (const auto line =
                plainProgressLine(progressAt(positions[index], 2.0), known(duration), false, step))
            said << QString::fromStdString(*line);
    }
    // The last position is given once more, now as finished: the closing line must come even
    // though nothing has moved.
    if (const auto line =
            plainProgressLine(progressAt(positions.last(), 2.0), known(duration), true, step))
        said << QString::fromStdString(*line);
    QCOMPARE(said, lines);
    // These lines may go to a file, where a carriage return or an escape sequence would be left as
    // litter.
    for (const QString &line : said)
        QVERIFY(!line.contains('\r') && !line.contains('\x1b'));
}

QTEST_APPLESS_MAIN(TestConsoleText)
#include "tst_frontconsoletext.moc"
