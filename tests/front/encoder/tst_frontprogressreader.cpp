// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of FFmpeg's -progress blocks: the position and speed of the
// picture converted, however the blocks are cut.

#include <QtTest>

#include "encoder/ProgressReader.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    // Zero counts as known, as a position of 0 is a valid one.
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

}  // namespace

// Runs FFmpeg's progress text through a ProgressReader and checks the position, speed and end it
// then reports. With a frame rate and a frame count, the position is frames divided by rate, and
// the speed is scaled by that position over the output's time. Lacking either, the output's own
// time and speed are used.
class TestProgressReader : public QObject
{
    Q_OBJECT

private slots:
    void progressReading_data();
    void progressReading();
};

void TestProgressReader::progressReading_data()
{
    // clang-format off
    QTest::addColumn<double>("rate");  // the output's frames per second; -1: not known
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("ended");

    // The number is cut after "out_time_us=" and must be joined again: 40000 microseconds are 0.04
    // seconds. The progress= line completes the block.
    QTest::newRow("a block cut anywhere")
        << -1.0 << QStringList{"frame=1\nout_time_us=", "40000\nspeed=N/A\nprogress=continue\n"}
        << true << 0.04 << -1.0 << false;
    // The second block has no time, so 2.5 seconds stay from the first, while the speed moves on
    // from 1.5 to 2.5.
    QTest::newRow("two blocks: N/A keeps the time known")
        << -1.0
        << QStringList{"out_time_us=2500000\nspeed=1.5x\nprogress=continue\n"
                       "out_time_us=N/A\nspeed=2.5x\nprogr",
                       "ess=continue\n"}
        << true << 2.5 << 2.5 << false;
    // A time below zero is reported as 0, and a speed of 0x as not known. The carriage returns do
    // not disturb the values.
    QTest::newRow("below zero at the start, then the end")
        << -1.0 << QStringList{"out_time_us=-23000\r\nspeed=0x\r\nprogress=end\r\n"} << true << 0.0
        << -1.0 << true;
    // Without a progress= line nothing is reported, though time and speed have been read.
    QTest::newRow("a block not yet complete")
        << -1.0 << QStringList{"out_time_us=40000\nspeed=3x\n"} << false << -1.0 << -1.0 << false;
    // The picture's frames at the output's rate; the speed in proportion.
    QTest::newRow("picture behind the sound: the picture's")
        << 30.0
        << QStringList{"frame=15\nfps=0.0\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 0.5 << 0.5 << false;
    // 90 frames at 30 a second are 3 seconds against the output's 2, so the speed is 1.5 * 3 / 2 =
    // 2.25.
    QTest::newRow("picture ahead of the sound: the picture's")
        << 30.0 << QStringList{"frame=90\nout_time_us=2000000\nspeed=1.5x\nprogress=continue\n"}
        << true << 3.0 << 2.25 << false;
    // 300 frames at 30000/1001 a second last 10.01 seconds, the same as the output's time, so the
    // speed stays 1.
    QTest::newRow("a fraction of a rate")
        << 30000.0 / 1001
        << QStringList{"frame=300\nout_time_us=10010000\nspeed=1x\nprogress=continue\n"} << true
        << 10.01 << 1.0 << false;
    // The last block counts: 45 / 30 = 1.5 seconds, and 0.99 * 1.5 / 2.112 is a speed of about
    // 0.70.
    QTest::newRow("the last block after a stop")
        << 30.0
        << QStringList{"frame=31\nout_time_us=1488000\nspeed=0.9x\nprogress=continue\n",
                       "frame=45\nout_time_us=2112000\nspeed=0.99x\nprogress=end\n"}
        << true << 1.5 << 0.99 * 1.5 / 2.112 << true;
    QTest::newRow("no picture yet: no speed to tell")
        << 30.0 << QStringList{"frame=0\nout_time_us=504000\nspeed=0.8x\nprogress=continue\n"}
        << true << 0.0 << -1.0 << false;
    // The 30 frames of the first block still give 1 second; the new speed of 2 is scaled by 1 / 2
    // to 1.
    QTest::newRow("frame N/A keeps the frames known, speed the newest")
        << 30.0
        << QStringList{"frame=30\nout_time_us=1500000\nspeed=1x\nprogress=continue\n",
                       "frame=N/A\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 1.0 << 1.0 << false;
    // Without the output's time there is nothing to scale a speed by, but the frames still give
    // the position.
    QTest::newRow("out_time N/A: the picture's position, no speed")
        << 30.0 << QStringList{"frame=30\nout_time_us=N/A\nspeed=N/A\nprogress=continue\n"} << true
        << 1.0 << -1.0 << false;
    QTest::newRow("sound only, no frame=: the output's time")
        << 30.0 << QStringList{"out_time_us=2500000\nspeed=1.2x\nprogress=continue\n"} << true
        << 2.5 << 1.2 << false;
    QTest::newRow("rate not known: the output's time")
        << -1.0 << QStringList{"frame=15\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 2.0 << 2.0 << false;
    // clang-format on
}

void TestProgressReader::progressReading()
{
    QFETCH(double, rate);
    QFETCH(QStringList, pieces);
    QFETCH(bool, completed);
    QFETCH(double, position);
    QFETCH(double, speed);
    QFETCH(bool, ended);

    ProgressReader reader(known(rate));
    bool anyCompleted = false;
    for (const QString &piece : pieces) {
        const QByteArray bytes = piece.toUtf8();
        // take() stands first so that it runs for every piece; the other way round, the rest would
        // be skipped once a block was complete.
        anyCompleted = reader.take(bytes.constData(), std::size_t(bytes.size())) || anyCompleted;
    }
    QCOMPARE(anyCompleted, completed);
    // Whether a value is there is compared before it is read, since an empty optional must not be
    // dereferenced.
    QCOMPARE(reader.current().positionSeconds.has_value(), position >= 0);
    if (position >= 0)
        QCOMPARE(*reader.current().positionSeconds, position);
    QCOMPARE(reader.current().speed.has_value(), speed >= 0);
    if (speed >= 0)
        QCOMPARE(*reader.current().speed, speed);
    QCOMPARE(reader.current().ended, ended);
}

QTEST_APPLESS_MAIN(TestProgressReader)
#include "tst_frontprogressreader.moc"
