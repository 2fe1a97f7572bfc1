// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "avi/AviDuration.h"

namespace {

// Builds small AVI files in memory and checks the duration in seconds read from their headers. The
// helpers nest: a chunk is an id, a size and a body, a list is a chunk whose body opens with a
// type, and stream headers and whole files are put together from these. Each table row pairs a
// file with the seconds expected, and a negative number there stands for no duration at all.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray padded = body;
    if (padded.size() % 2)
        padded += '\0';
    // The size states the body without its padding: "abc" is stated as 3 but takes 4 bytes, so a
    // reader must skip one more to reach the next chunk.
    return id + littleEndian32(quint32(body.size())) + padded;
}

QByteArray list(const QByteArray &type, const QByteArray &body)
{
    return chunk("LIST", type + body);
}

// A stream header as AVI writes it: type, handler, flags, priority and
// language, initial frames, then scale, rate, start and length.
QByteArray streamHeader(const QByteArray &type, quint32 scale, quint32 rate, quint32 length)
{
    QByteArray body = type + "FMP4" + littleEndian32(0) + littleEndian32(0) + littleEndian32(0)
                      + littleEndian32(scale) + littleEndian32(rate) + littleEndian32(0)
                      + littleEndian32(length);
    // The nine four-byte fields make 36 bytes, so 20 zeros follow.
    body += QByteArray(56 - body.size(), '\0');
    return chunk("strh", body);
}

QByteArray aviFile(const QByteArray &headerLists)
{
    const QByteArray body =
        "AVI " + list("hdrl", chunk("avih", QByteArray(56, '\0')) + headerLists);
    return chunk("RIFF", body);
}

}  // namespace

class TestFrontAviDuration : public QObject
{
    Q_OBJECT

private slots:
    void aviDuration_data();
    void aviDuration();
};

void TestFrontAviDuration::aviDuration_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("expected");  // negative: none

    // 144000 / 48000 is 3 seconds, unlike the video's 91 / 30, so taking the wrong stream shows.
    const QByteArray audio = list("strl", streamHeader("auds", 1, 48000, 144000));
    const QByteArray video = list("strl", streamHeader("vids", 1, 30, 91) + chunk("strf", QByteArray(40, '\0')));

    QTest::newRow("video first") << aviFile(video + audio) << 91.0 / 30;
    QTest::newRow("audio first") << aviFile(audio + video) << 91.0 / 30;
    QTest::newRow("odd chunk before") << aviFile(chunk("JUNK", "abc") + video) << 91.0 / 30;
    // Length times scale over rate: 300 * 1001 / 30000 = 10.01.
    QTest::newRow("ntsc rate") << aviFile(list("strl", streamHeader("vids", 1001, 30000, 300))) << 10.01;
    QTest::newRow("stream header outside its list") << aviFile(streamHeader("vids", 1, 30, 91)) << 91.0 / 30;
    QTest::newRow("audio only") << aviFile(audio) << -1.0;
    QTest::newRow("zero rate") << aviFile(list("strl", streamHeader("vids", 1, 0, 10))) << -1.0;
    // 12 bytes of RIFF header, 12 of hdrl, 64 of avih and 12 of strl make 100, so the cut falls
    // just before the stream header.
    QTest::newRow("cut short") << aviFile(video).left(100) << -1.0;
    QTest::newRow("not an avi") << QByteArray("not a video at all") << -1.0;
    QTest::newRow("empty") << QByteArray() << -1.0;
    // clang-format on
}

void TestFrontAviDuration::aviDuration()
{
    QFETCH(QByteArray, file);
    QFETCH(double, expected);

    const auto duration = aviDurationSecondsFromHeader(file.toStdString());
    QCOMPARE(duration.has_value(), expected >= 0);
    // QCOMPARE leaves the function on a mismatch, so a missing value that was expected has failed
    // above already.
    if (duration)
        QCOMPARE(*duration, expected);
}

QTEST_APPLESS_MAIN(TestFrontAviDuration)
#include "tst_frontaviduration.moc"
