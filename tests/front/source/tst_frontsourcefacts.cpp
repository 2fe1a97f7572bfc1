// SPDX-License-Identifier: GPL-3.0-or-later
// FFprobe's answer about a source, read into the facts the front works with.

#include <QtTest>

#include "source/SourceFacts.h"

// Checks readSourceFacts(), which reads FFprobe's flat key=value lines into a SourceFacts.
// reading() hands it whole answers and compares the fields one by one. lightLevels() builds an
// answer around a few side data lines, to see that the HDR peaks are found under the right stream.
// noAnswer() covers an answer that names no stream. What FFprobe does not tell must come out as 0,
// an empty string or no value, so the tables spell those out too.
class TestSourceFacts : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void lightLevels_data();
    void lightLevels();
    void noAnswer();
};

void TestSourceFacts::reading_data()
{
    // clang-format off
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A ratio of 0 to 0 means that FFprobe gave none; it is not replaced by 1:1.
    QTest::addColumn<int>("aspectNum");
    QTest::addColumn<int>("aspectDen");
    // The sign is turned round and the result kept from 0 up: FFprobe's -90 becomes 90, and its 90
    // becomes 270.
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<QString>("fieldOrder");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("duration");
    // Counts the cover picture too: the last row expects 2 here, while width and height stay those
    // of the first video stream, 640x480.
    QTest::addColumn<int>("videoStreams");

    // Width and height stay 1920x1080 although the picture is turned by 90 degrees; the reader
    // does not swap them.
    QTest::newRow("phone video turned by its display matrix")
        << "streams.stream.0.codec_name=\"hevc\"\n"
           "streams.stream.0.codec_type=\"video\"\n"
           "streams.stream.0.width=1920\n"
           "streams.stream.0.height=1080\n"
           "streams.stream.0.sample_aspect_ratio=\"1:1\"\n"
           "streams.stream.0.field_order=\"progressive\"\n"
           "streams.stream.0.color_transfer=\"arib-std-b67\"\n"
           "streams.stream.0.side_data_list.side_data.0.rotation=-90\n"
           "streams.stream.1.codec_name=\"aac\"\n"
           "streams.stream.1.codec_type=\"audio\"\n"
           "streams.stream.1.channels=2\n"
           "format.duration=\"12.500000\"\n"
        << 1920 << 1080 << 1 << 1 << 90 << "arib-std-b67" << "progressive" << 2 << 12.5 << 1;
    // The rotation stands at side_data.1, so the reader cannot rely on index 0. With no sample
    // aspect ratio, transfer or field order in the answer, those columns are 0 or empty.
    QTest::newRow("turned the other way, matrix after other side data")
        << "streams.stream.0.codec_type=\"video\"\n"
           "streams.stream.0.width=1280\n"
           "streams.stream.0.height=720\n"
           "streams.stream.0.side_data_list.side_data.1.rotation=90\n"
           "format.duration=\"1.000000\"\n"
        << 1280 << 720 << 0 << 0 << 270 << "" << "" << 0 << 1.0 << 1;
    // The picture is stream 1 here, so streams have to be told apart by codec_type and not by
    // their number. A transfer of "unknown" is read as if it were missing.
    QTest::newRow("anamorphic interlaced SD, sound first, unknowns left empty")
        << "streams.stream.0.codec_type=\"audio\"\n"
           "streams.stream.0.channels=6\n"
           "streams.stream.1.codec_type=\"video\"\n"
           "streams.stream.1.width=720\n"
           "streams.stream.1.height=576\n"
           "streams.stream.1.sample_aspect_ratio=\"64:45\"\n"
           "streams.stream.1.field_order=\"tt\"\n"
           "streams.stream.1.color_transfer=\"unknown\"\n"
           "format.duration=\"3.000000\"\n"
        << 720 << 576 << 64 << 45 << 0 << "" << "tt" << 6 << 3.0 << 1;
    // A music video's cover picture is a video stream too, after the picture.
    QTest::newRow("a cover picture after the video")
        << "streams.stream.0.codec_type=\"video\"\n"
           "streams.stream.0.width=640\n"
           "streams.stream.0.height=480\n"
           "streams.stream.1.codec_type=\"audio\"\n"
           "streams.stream.1.channels=2\n"
           "streams.stream.2.codec_type=\"video\"\n"
           "streams.stream.2.width=500\n"
           "streams.stream.2.height=500\n"
           "format.duration=\"3.000000\"\n"
        << 640 << 480 << 0 << 0 << 0 << "" << "" << 2 << 3.0 << 2;
    // clang-format on
}

void TestSourceFacts::reading()
{
    QFETCH(QString, answer);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, aspectNum);
    QFETCH(int, aspectDen);
    QFETCH(int, rotation);
    QFETCH(QString, transfer);
    QFETCH(QString, fieldOrder);
    QFETCH(int, channels);
    QFETCH(double, duration);
    QFETCH(int, videoStreams);

    const SourceFacts facts = readSourceFacts(answer.toStdString());
    QVERIFY(facts.hasVideo);
    QCOMPARE(facts.width, width);
    QCOMPARE(facts.height, height);
    QCOMPARE(facts.sampleAspectNum, aspectNum);
    QCOMPARE(facts.sampleAspectDen, aspectDen);
    QCOMPARE(facts.rotation, rotation);
    QCOMPARE(QString::fromStdString(facts.colorTransfer), transfer);
    QCOMPARE(QString::fromStdString(facts.fieldOrder), fieldOrder);
    // There is no column for this: a row with 0 channels stands for a source without sound.
    QCOMPARE(facts.hasAudio, channels > 0);
    QCOMPARE(facts.audioChannels, channels);
    // A failed QVERIFY leaves the function, so the next line reads the optional only when it holds
    // a value.
    QVERIFY(facts.durationSeconds);
    QCOMPARE(*facts.durationSeconds, duration);
    QCOMPARE(facts.videoStreams, videoStreams);
}

// The HDR light levels a container keeps as side data, as FFprobe 5.1 gives
// them for a Matroska file whose track says them (made with mkvmerge).
void TestSourceFacts::lightLevels_data()
{
    // clang-format off
    QTest::addColumn<QString>("sideData");
    // The keys are given without their stream prefix, one to a line; lightLevels() adds it.
    QTest::addColumn<double>("masteringPeak");
    QTest::addColumn<double>("contentPeak");

    // The two values differ in form: max_content is a bare number, max_luminance a quoted
    // fraction, where 1000/1 gives 1000 nits.
    QTest::newRow("both, content light first") << "side_data.0.max_content=400\n"
                                                   "side_data.1.max_luminance=\"1000/1\"\n"
                                                << 1000.0 << 400.0;
    // 10000000 divided by 10000 is 1000 nits, so the fraction has to be worked out; its first
    // number alone would be far too high. The missing content peak stays 0.
    QTest::newRow("mastering peak as MP4 keeps it, in 1/10000 nits")
        << "side_data.0.max_luminance=\"10000000/10000\"\n" << 1000.0 << 0.0;
    // Rotation and light level are separate entries of the same list, and finding one must not end
    // the search for the other.
    QTest::newRow("content light only, beside a rotation")
        << "side_data.0.rotation=-90\nside_data.1.max_content=1600\n" << 0.0 << 1600.0;
    // Dividing here would give infinity; the peak has to stay 0, the same as when it is not told.
    QTest::newRow("a zero denominator says nothing") << "side_data.0.max_luminance=\"1000/0\"\n" << 0.0 << 0.0;
    QTest::newRow("none") << "" << 0.0 << 0.0;
    // clang-format on
}

void TestSourceFacts::lightLevels()
{
    QFETCH(QString, sideData);
    QFETCH(double, masteringPeak);
    QFETCH(double, contentPeak);

    QString answer = "streams.stream.0.codec_type=\"video\"\n"
                     "streams.stream.0.color_transfer=\"smpte2084\"\n";
    // For example, side_data.0.max_content=400 becomes
    // streams.stream.0.side_data_list.side_data.0.max_content=400. SkipEmptyParts drops the piece
    // after the last line break, and an empty column adds no line.
    for (const QString &line : sideData.split('\n', Qt::SkipEmptyParts))
        answer += "streams.stream.0.side_data_list." + line + "\n";
    // Another stream's levels are not the video's.
    answer += "streams.stream.1.codec_type=\"audio\"\n"
              "streams.stream.1.side_data_list.side_data.0.max_content=9000\n";
    const SourceFacts facts = readSourceFacts(answer.toStdString());
    // QCOMPARE allows doubles a small relative difference, which shrinks to nothing at 0: where 0
    // is expected, the peak has to be exactly 0.
    QCOMPARE(facts.masteringPeakNits, masteringPeak);
    QCOMPARE(facts.contentPeakNits, contentPeak);
    // The one row with a rotation says -90, which reads as 90; the others must keep 0.
    QCOMPARE(facts.rotation, sideData.contains("rotation") ? 90 : 0);
}

void TestSourceFacts::noAnswer()
{
    // N/A is text and not a number: the duration has to stay without a value, since 0 would look
    // like a real length.
    const SourceFacts facts = readSourceFacts("format.duration=\"N/A\"\n");
    QVERIFY(!facts.hasVideo);
    QVERIFY(!facts.hasAudio);
    QVERIFY(!facts.durationSeconds);
}

QTEST_APPLESS_MAIN(TestSourceFacts)
#include "tst_frontsourcefacts.moc"
