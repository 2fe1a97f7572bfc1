// SPDX-License-Identifier: GPL-3.0-or-later
// The note on a video rate that ended far above the asked one: the rate read
// from the command, the video's bytes read from the AVI, and the decision.
#include <QtTest>

#include "avi/AviVideoBytes.h"
#include "run/RateNote.h"

namespace {

// Qt runs on hosts of either byte order, but RIFF sizes go low byte first, so 1000 (0x3E8) becomes
// E8 03 00 00 everywhere.
QByteArray littleEndian32(quint32 value)
{
    // The buffer must have its four bytes before the write below: qToLittleEndian writes through a
    // bare pointer and does not grow the array.
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Builds id, size and body as RIFF lays them out. A body of 501 bytes gives 4 + 4 + 502 = 510
// bytes in the file, while the size field still says 501.
QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray padded = body;
    // Chunks start at even offsets. Without the pad byte, a reader that steps by the rounded size
    // would land one byte into the next chunk's id.
    if (padded.size() % 2)
        padded += '\0';
    return id + littleEndian32(quint32(body.size())) + padded;
}

// A list is a chunk whose body begins with its four-letter type, so the stated size counts those
// four bytes too. The outermost RIFF form has the same shape and is built here as well.
QByteArray list(const QByteArray &id, const QByteArray &type, const QByteArray &body)
{
    return chunk(id, type + body);
}

// A stream list whose header says what kind of stream it is.
QByteArray stream(const QByteArray &type)
{
    // The stream type is the first four bytes of the header's body, and the zeros fill it up to
    // 56.
    return list("LIST", "strl", chunk("strh", type + QByteArray(52, '\0')));
}

// An AVI with the given streams and movi list.
QByteArray avi(const QByteArray &streams, const QByteArray &movi)
{
    // The inner lists are finished first, so each outer size is taken from the bytes it really
    // encloses.
    return list("RIFF", "AVI ",
                list("LIST", "hdrl", chunk("avih", QByteArray(56, '\0')) + streams)
                    + list("LIST", "movi", movi));
}

}  // namespace

// QtTest calls each test slot once for every row its _data slot adds. The three pairs follow the
// note's inputs: the asked rate from text, the video's bytes from a file, and the decision made
// from both and the length.
class TestFrontRateNote : public QObject
{
    Q_OBJECT

private slots:
    void note_data();
    void note();
    void askedRate_data();
    void askedRate();
    void videoBytes_data();
    void videoBytes();
};

void TestFrontRateNote::note_data()
{
    // clang-format off
    QTest::addColumn<double>("asked");     // negative: not known
    // Signed on purpose, so that -1 can stand for "not known"; the field it fills is unsigned.
    QTest::addColumn<qlonglong>("bytes");  // negative: not known
    QTest::addColumn<double>("seconds");   // negative: not known
    QTest::addColumn<QString>("note");

    // 150 kbit/s for 60 s is 1 125 000 bytes; 15 % above is 1 293 750.
    const QString none;
    // The rate is bytes * 8 / 1000 / seconds, here 1125000 * 8 / 1000 / 60 = 150.
    QTest::newRow("on the rate") << 150.0 << 1125000LL << 60.0 << none;
    QTest::newRow("6 % above, as ordinary clips end") << 150.0 << 1192500LL << 60.0 << none;
    // The rate is 172.5, exactly 150 * 1.15, and there is still no note: only a rate above the
    // margin gets one.
    QTest::newRow("15 % above, the margin itself") << 150.0 << 1293750LL << 60.0 << none;
    QTest::newRow("below") << 150.0 << 900000LL << 60.0 << none;
    // 1305000 bytes in 60 s make 174 kbit/s, just past the limit of 172.5. The expected text
    // starts with a space because the note follows another sentence.
    QTest::newRow("16 % above")
        << 150.0 << 1305000LL << 60.0
        << " The picture is too detailed for 150 kb/s; its video is 174 kb/s.";
    QTest::newRow("a grainy 4:3 source at 150")
        << 150.0 << 2100000LL << 60.0
        << " The picture is too detailed for 150 kb/s; its video is 280 kb/s.";
    QTest::newRow("a grainy source at 200")
        << 200.0 << 1046250LL << 30.0
        << " The picture is too detailed for 200 kb/s; its video is 279 kb/s.";
    // The rate is about 214.5 kbit/s, well past the margin, so it is the short length alone that
    // keeps the note away.
    QTest::newRow("a 3-s clip, 43 % above: its first key frame's doing")
        << 150.0 << 80438LL << 3.0 << none;
    // This row and the next both come to 200 kbit/s. Only the length differs, which pins the limit
    // at 10 s, with 10 s itself included.
    QTest::newRow("9.9 s, 33 % above") << 150.0 << 247500LL << 9.9 << none;
    QTest::newRow("10 s is long enough to settle")
        << 150.0 << 250000LL << 10.0
        << " The picture is too detailed for 150 kb/s; its video is 200 kb/s.";
    QTest::newRow("no asked rate") << -1.0 << 2100000LL << 60.0 << none;
    QTest::newRow("no video bytes") << 150.0 << -1LL << 60.0 << none;
    QTest::newRow("no length") << 150.0 << 2100000LL << -1.0 << none;
    // Zero is not the same as unknown here: note() does set the field, so rateNote has to cope
    // with a length it cannot divide by.
    QTest::newRow("a length of zero") << 150.0 << 2100000LL << 0.0 << none;
    // An asked rate of zero is also set as a value, and any video would be above it; no note is
    // expected.
    QTest::newRow("an asked rate of zero") << 0.0 << 2100000LL << 60.0 << none;
    // clang-format on
}

void TestFrontRateNote::note()
{
    QFETCH(double, asked);
    QFETCH(qlonglong, bytes);
    QFETCH(double, seconds);
    QFETCH(QString, note);

    // A fact that is not known is left as RateFacts starts it, so each negative cell tests a
    // missing value, not a negative one.
    RateFacts facts;
    if (asked >= 0)
        facts.askedKilobits = asked;
    // The test must come before the cast, since -1 turned into an unsigned number would be an
    // enormous byte count.
    if (bytes >= 0)
        facts.videoBytes = std::uintmax_t(bytes);
    if (seconds >= 0)
        facts.seconds = seconds;
    QCOMPARE(QString::fromStdString(rateNote(facts)), note);
}

void TestFrontRateNote::askedRate_data()
{
    // clang-format off
    QTest::addColumn<QString>("rate");
    // The unit is 1000 bits a second: "1.5M" gives 1500, and a bare "150000" counts as bits and
    // gives 150.
    QTest::addColumn<double>("kilobits");  // negative: none

    QTest::newRow("the translation's own") << "150k" << 150.0;
    QTest::newRow("a fraction") << "62.5k" << 62.5;
    QTest::newRow("capital K") << "300K" << 300.0;
    QTest::newRow("megabits") << "1.5M" << 1500.0;
    QTest::newRow("bits a second") << "150000" << 150.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("not a number") << "fast" << -1.0;
    // The whole text must be a rate. Reading the leading "150k" and ignoring the rest would give
    // 150 here instead of nothing.
    QTest::newRow("another unit") << "150kb" << -1.0;
    QTest::newRow("negative") << "-150k" << -1.0;
    // A rate of zero is read as no rate at all, like a negative one.
    QTest::newRow("zero") << "0k" << -1.0;
    // clang-format on
}

void TestFrontRateNote::askedRate()
{
    QFETCH(QString, rate);
    QFETCH(double, kilobits);

    const std::optional<double> read = kilobitsOf(rate.toStdString());
    // Whether there is a value is compared first. QCOMPARE leaves the function when it fails, and
    // the value is only dereferenced below when there is one.
    QCOMPARE(read.has_value(), kilobits >= 0);
    if (read)
        QCOMPARE(*read, kilobits);
}

// Only the bodies of the video stream's chunks count, without chunk headers or pad bytes. In the
// row cut by 300 bytes, the last chunk loses its pad byte and 299 of its 501 bytes, so 1000 + 202
// = 1202 remain.
void TestFrontRateNote::videoBytes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qlonglong>("bytes");  // negative: none

    const QByteArray video = stream("vids");
    const QByteArray audio = stream("auds");
    // The second picture has an odd size on purpose: its pad byte must not be counted, so the two
    // make 1501 and not 1502.
    const QByteArray pictures =
        chunk("00dc", QByteArray(1000, 'v')) + chunk("00dc", QByteArray(501, 'v'));
    const QByteArray sound = chunk("01wb", QByteArray(400, 'a'));

    QTest::newRow("video, then sound") << avi(video + audio, pictures + sound) << 1501LL;
    // The two digits of a chunk id are the stream's number in header order. With the sound first,
    // "01dc" is the video, and the 400 bytes of "00wb" stay out of the sum.
    QTest::newRow("sound first: the video is stream 1") << avi(
        audio + video, chunk("00wb", QByteArray(400, 'a')) + chunk("01dc", QByteArray(700, 'v')))
                                                        << 700LL;
    QTest::newRow("an uncompressed picture")
        << avi(video, chunk("00db", QByteArray(64, 'v'))) << 64LL;
    // The pictures appear twice, once in each rec list, so 2 * 1501 = 3002.
    QTest::newRow("chunks in rec lists") << avi(
        video + audio, list("LIST", "rec ", pictures) + list("LIST", "rec ", sound + pictures))
                                         << 3002LL;
    QTest::newRow("an index after the pictures")
        << avi(video + audio, pictures + sound) + chunk("idx1", QByteArray(64, 'i')) << 1501LL;
    // A second RIFF form follows the first in the same file and its pictures are added: 1501 + 99
    // = 1600. Stopping at the end of the first form would lose them.
    QTest::newRow("the OpenDML extension")
        << avi(video, pictures)
               + list("RIFF", "AVIX", list("LIST", "movi", chunk("00dc", QByteArray(99, 'v'))))
        << 1600LL;
    // A video stream without any chunk gives 0, whereas a file without a video stream gives no
    // value.
    QTest::newRow("no pictures yet") << avi(video + audio, sound) << 0LL;
    // What is there of a cut picture counts, as far as the file goes.
    QTest::newRow("cut short in a picture") << avi(video, pictures).chopped(300) << 1202LL;
    QTest::newRow("sound only") << avi(audio, sound) << -1LL;
    // The length is passed because the literal holds zero bytes; without it the array would end at
    // the first of them.
    QTest::newRow("not an AVI") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << -1LL;
    QTest::newRow("empty") << QByteArray() << -1LL;
    // clang-format on
}

void TestFrontRateNote::videoBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(qlonglong, bytes);

    const std::optional<std::uintmax_t> read = aviVideoBytesOf(file.toStdString());
    QCOMPARE(read.has_value(), bytes >= 0);
    if (read)
        QCOMPARE(qlonglong(*read), bytes);
}

QTEST_APPLESS_MAIN(TestFrontRateNote)
#include "tst_frontratenote.moc"
