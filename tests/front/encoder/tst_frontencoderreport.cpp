// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "encoder/EncoderReport.h"

// Feeds FFmpeg's messages to an EncoderReport and checks what it gathers from them: the source's
// length, a stop by key or signal, a full disk and a failed write. A table of whole lines covers
// the wording, with and without level tags, and source tags that only resemble such messages. A
// second test cuts one text into small pieces, where the last line counts only once finish() is
// called. Each row and each test starts with a fresh report, since what it has found stays set
// from line to line.
Q_DECLARE_METATYPE(std::optional<double>)

class TestFrontEncoderReport : public QObject
{
    Q_OBJECT

private slots:
    void readsFfmpegsLines_data();
    void readsFfmpegsLines();
    void linesSplitAcrossPieces();
};

// Values are streamed in the order of the columns, and their types must match exactly: the unknown
// length is written -1.0, as an int would not fit the double column.
void TestFrontEncoderReport::readsFfmpegsLines_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("sourceSeconds");  // -1: unknown
    QTest::addColumn<bool>("stoppedByKey");
    QTest::addColumn<bool>("closedOnSignal");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("writeFailed");  // the output is not whole, whatever the exit status

    // The length is read in seconds from hours, minutes and seconds: 2 * 60 + 45.03 = 165.03.
    QTest::newRow("a file") << QStringList{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':",
                                           "  Duration: 00:02:45.03, start: 0.000000, bitrate: 1205 kb/s"}
                            << 165.03 << false << false << false << false;
    QTest::newRow("hours") << QStringList{"  Duration: 01:00:00.50, start: 0.0"} << 3600.5 << false << false << false << false;
    // A length once found is kept: the 9 seconds of the second input do not replace the 4 of the
    // first.
    QTest::newRow("first input counts") << QStringList{"  Duration: 00:00:04.00, start", "  Duration: 00:00:09.00, start"}
                                        << 4.0 << false << false << false << false;
    // N/A is no number, so sourceSeconds stays empty and the test's value_or gives -1.
    QTest::newRow("live source") << QStringList{"  Duration: N/A, start: 0.000000, bitrate: N/A"}
                                 << -1.0 << false << false << false << false;
    QTest::newRow("q") << QStringList{"", "[q] command received. Exiting.", ""} << -1.0 << true << false << false << false;
    QTest::newRow("Ctrl+C") << QStringList{"Exiting normally, received signal 2."} << -1.0 << false << true << false << false;
    // A full disk sets both flags, since a write that found no space has failed too. The muxer's
    // context in front does not hide the message.
    QTest::newRow("disk full") << QStringList{"[avi @ 0x55] Error writing trailer: No space left on device"}
                               << -1.0 << false << false << true << true;
    // A source's tags are shown indented, line by line, and are no word of FFmpeg's.
    QTest::newRow("tags that look like FFmpeg's lines")
        << QStringList{"    title           : x", "                    : [q] command received. Exiting.",
                       "    comment         : Exiting normally, received signal 2.",
                       "                    :   Duration: 10:00:00.00, start: 0.0"}
        << -1.0 << false << false << false << false;
    // As the front runs FFmpeg: each message starts with its level.
    QTest::newRow("levels shown, q")
        << QStringList{"[info]   Duration: 00:00:04.00, start: 0.0", "[info] [q] command received. Exiting."}
        << 4.0 << true << false << false << false;
    QTest::newRow("levels shown, Ctrl+C") << QStringList{"[info] Exiting normally, received signal 2."} << -1.0
                                          << false << true << false << false;
    QTest::newRow("levels shown, tags that look like FFmpeg's lines")
        << QStringList{"[info]     title           : x", "                    : [q] command received. Exiting.",
                       "[info]     comment         : Exiting normally, received signal 2."}
        << -1.0 << false << false << false << false;
    QTest::newRow("trailer, FFmpeg 5.1")
        << QStringList{"[error] Error writing trailer of /proc/self/fd/5: No space left on device",
                       "[error] Error closing file /proc/self/fd/5: No space left on device"}
        << -1.0 << false << false << true << true;
    // A write can fail for other reasons than space: writeFailed is set here while diskFull stays
    // false.
    QTest::newRow("a packet not written")
        << QStringList{"[error] av_interleaved_write_frame(): Input/output error"} << -1.0 << false << false
        << false << true;
    // The context comes before the level here, so both have to be passed over to reach the
    // message.
    QTest::newRow("muxing, with the muxer's context")
        << QStringList{"[avi @ 0x55d0] [error] Error muxing a packet"} << -1.0 << false << false << false << true;
    // The indent left after the level marks this as a source's tag, so the words of a write error
    // in it count for nothing.
    QTest::newRow("a tag that looks like a write error")
        << QStringList{"[info]     comment         : Error writing trailer of x: No space"} << -1.0 << false
        << false << false << false;
    // The time= of a progress line is how far the output has come and must not be taken for the
    // source's length.
    QTest::newRow("plain progress") << QStringList{"frame=  120 fps= 60 q=4.0 size=     256kB time=00:00:04.00"}
                                    << -1.0 << false << false << false << false;
    // clang-format on
}

void TestFrontEncoderReport::readsFfmpegsLines()
{
    QFETCH(QStringList, lines);
    QFETCH(double, sourceSeconds);
    QFETCH(bool, stoppedByKey);
    QFETCH(bool, closedOnSignal);
    QFETCH(bool, diskFull);
    QFETCH(bool, writeFailed);

    EncoderReport report;
    for (const QString &line : lines) {
        // The rows hold lines without their ends. finish() is not called in this test, so without
        // the newline the last line would stay pending and go unread.
        const std::string text = line.toStdString() + "\n";
        report.take(text.data(), text.size());
    }
    QCOMPARE(report.sourceSeconds.value_or(-1.0), sourceSeconds);
    QCOMPARE(report.stoppedByKey, stoppedByKey);
    QCOMPARE(report.closedOnSignal, closedOnSignal);
    QCOMPARE(report.diskFull, diskFull);
    QCOMPARE(report.writeFailed, writeFailed);
}

// FFmpeg's messages arrive in pieces that cut lines anywhere; progress
// updates end in a carriage return, and the last line may have no end.
void TestFrontEncoderReport::linesSplitAcrossPieces()
{
    const std::string messages = "  Duration: 00:00:0"
                                 "4.00, start: 0.000000\nframe=  10\rframe=  20\r"
                                 "[q] command received.";
    EncoderReport report;
    // Seven characters at a time cut the length itself, after "00:00:04.", and both progress
    // updates. The text's 84 characters make twelve pieces; the minimum keeps the last one inside
    // the text should its length change.
    for (std::size_t at = 0; at < messages.size(); at += 7)
        report.take(messages.data() + at, std::min<std::size_t>(7, messages.size() - at));
    // The message about q has arrived whole but without an end, so it must not count yet: more of
    // the line could still follow.
    QVERIFY(!report.stoppedByKey);
    // Says that no more will come, which makes the report read the pending text as a last line.
    report.finish();
    QVERIFY(report.stoppedByKey);
    QVERIFY(report.sourceSeconds.has_value());
    QCOMPARE(*report.sourceSeconds, 4.0);
}

QTEST_GUILESS_MAIN(TestFrontEncoderReport)
#include "tst_frontencoderreport.moc"
