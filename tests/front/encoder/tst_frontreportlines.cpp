// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's standard error is cut into lines and its levels read once, by
// the run's report, which hands each line on to the console as it read it.
#include <QtTest>

#include "encoder/EncoderReport.h"

class TestFrontReportLines : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
};

void TestFrontReportLines::shown_data()
{
    // clang-format off
    QTest::addColumn<QByteArrayList>("pieces");
    // Each line handed on: as it came, its level (U/E/W/I), its text, its end.
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("levels over pieces")
        << QByteArrayList{"[mpeg4 @ 0x1] [warn", "ing] slow\nstill slow\n[info] fine\r"}
        << QByteArrayList{"[mpeg4 @ 0x1] [warning] slow|W|[mpeg4 @ 0x1] slow|\n", "still slow|W|still slow|\n",
                          "[info] fine|I|fine|\r"};
    QTest::newRow("last line without its end")
        << QByteArrayList{"[error] gone\n[error] cut"}
        << QByteArrayList{"[error] gone|E|gone|\n", "[error] cut|E|cut|\n"};
    QTest::newRow("nothing after the last end") << QByteArrayList{"plain\n"} << QByteArrayList{"plain|U|plain|\n"};
    // clang-format on
}

void TestFrontReportLines::shown()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArrayList, lines);

    QByteArrayList seen;
    const EncoderReport::LineSink sink = [&](const std::string &line, const MessageLine &message,
                                             char end) {
        const char level = "UEWI"[message.level];
        seen << QByteArray::fromStdString(line) + '|' + level + '|'
                    + QByteArray::fromStdString(message.text) + '|' + end;
    };
    EncoderReport report;
    for (const QByteArray &piece : pieces)
        report.take(piece.constData(), std::size_t(piece.size()), sink);
    report.finish(sink);
    QCOMPARE(seen, lines);
}

QTEST_APPLESS_MAIN(TestFrontReportLines)
#include "tst_frontreportlines.moc"
