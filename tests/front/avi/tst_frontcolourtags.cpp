// SPDX-License-Identifier: GPL-3.0-or-later
// The colour tags written into an AVI's MPEG-4 video: into one header
// group, and into every key frame of the video's stream in a file.

#include <QtTest>

#include "avi/AviColourTags.h"
#include "avi/TaggedHeader.h"

Q_DECLARE_METATYPE(ColourTags)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

ColourTags tagsOf(int primaries, int transfer)
{
    ColourTags tags;
    tags.primaries = primaries;
    tags.transfer = transfer;
    return tags;
}

// The header groups of key frames as FFmpeg 5.1's libxvid wrote them: visual
// object sequence, visual object, video object, layer, user data.
const char *const Xvid320x240 =
    "00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 7b 0c 28 10 "
    "78 51 8f 00 00 01 b2 58 76 69 44 30 30 36 39";
// -bf 2 -flags +qpel: Advanced Simple, a layer of version 2, and Xvid's
// packed-frames user data before its own.
const char *const XvidQpel =
    "00 00 01 b0 f5 00 00 01 b5 09 00 00 01 00 00 00 01 20 08 ca 78 08 0d 08 00 f6 18 50 20 "
    "f0 a1 c1 00 00 01 b2 44 69 76 58 35 30 33 62 31 33 39 33 70 00 00 01 b2 58 76 69 44 30 "
    "30 36 39";
const char *const Xvid720x576 =
    "00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 67 0c 5a 11 "
    "20 51 8f 00 00 01 b2 58 76 69 44 30 30 36 39";
// -aspect 16:9: pixels 16:11 wide.
const char *const XvidWidePixels =
    "00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 10 0e c4 00 7b 0c 28 "
    "10 78 51 8f 00 00 01 b2 58 76 69 44 30 30 36 39";
// FFmpeg's own mpeg4 encoder: square pixels in the short form already.
const char *const Mpeg4Encoder =
    "00 00 01 b0 01 00 00 01 b5 89 13 00 00 01 00 00 00 01 20 00 c4 8d 88 00 f5 0a 04 1e "
    "14 43 00 00 01 b2 4c 61 76 63 35 39 2e 33 37 2e 31 30 30 00 00 01 b3 00 10 07";

// The same groups tagged: the visual object header 0 0001 1 101 0 1, the
// three numbers, then 0 1111; the layer 16 bits shorter; "XviD69".
const char *const Tagged320x240 =
    "00 00 01 b0 03 00 00 01 b5 0e a0 40 40 cf 00 00 01 00 00 00 01 20 00 86 c4 00 7b "
    "0c 28 10 78 51 8f 00 00 01 b2 58 76 69 44 36 39";

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    return id + littleEndian32(quint32(body.size())) + body + QByteArray(body.size() % 2, '\0');
}

QByteArray list(const QByteArray &type, const QByteArray &body)
{
    return chunk("LIST", type + body);
}

// A stream's header list: its type ("vids" or "auds") first in its stream
// header, the rest left empty.
QByteArray streamList(const QByteArray &type)
{
    return list("strl",
                chunk("strh", type + QByteArray(52, '\0')) + chunk("strf", QByteArray(40, '\0')));
}

// An AVI of the streams given, in order, then the chunks of its movi list.
QByteArray aviOf(const QList<QByteArray> &streams, const QByteArray &movi)
{
    QByteArray headers = chunk("avih", QByteArray(56, '\0'));
    for (const QByteArray &type : streams)
        headers += streamList(type);
    return chunk("RIFF", "AVI " + list("hdrl", headers) + list("movi", movi));
}

// A key frame: its header group, then the picture's start code and a
// little of the picture.
QByteArray keyFrame(const char *group)
{
    return hex(group) + hex("00 00 01 b6 10 60 51 82 3d b4 a1 05");
}

}  // namespace

class TestFrontColourTags : public QObject
{
    Q_OBJECT

private slots:
    void headerGroup_data();
    void headerGroup();
    void aviFile_data();
    void aviFile();
};

void TestFrontColourTags::headerGroup_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<ColourTags>("tags");
    QTest::addColumn<QByteArray>("expected");  // empty: refused

    QTest::newRow("320x240, unspecified primaries and transfer") << hex(Xvid320x240) << tagsOf(2, 2)
                                                                 << hex(Tagged320x240);
    QTest::newRow("320x240, BT.601 source")
        << hex(Xvid320x240) << tagsOf(6, 6)
        << hex("00 00 01 b0 03 00 00 01 b5 0e a0 c0 c0 cf 00 00 01 00 00 00 01 20 00 86 c4 00 7b 0c 28 10 78 51 8f "
               "00 00 01 b2 58 76 69 44 36 39");
    QTest::newRow("320x240, BT.709 source")
        << hex(Xvid320x240) << tagsOf(1, 1)
        << hex("00 00 01 b0 03 00 00 01 b5 0e a0 20 20 cf 00 00 01 00 00 00 01 20 00 86 c4 00 7b 0c 28 10 78 51 8f "
               "00 00 01 b2 58 76 69 44 36 39");
    QTest::newRow("720x576")
        << hex(Xvid720x576) << tagsOf(2, 2)
        << hex("00 00 01 b0 03 00 00 01 b5 0e a0 40 40 cf 00 00 01 00 00 00 01 20 00 86 c4 00 67 0c 5a 11 20 51 8f "
               "00 00 01 b2 58 76 69 44 36 39");
    QTest::newRow("quarter pixels, layer of version 2, two user data")
        << hex(XvidQpel) << tagsOf(2, 2)
        << hex("00 00 01 b0 f5 00 00 01 b5 0e a0 40 40 cf 00 00 01 00 00 00 01 20 08 ca 0d 08 00 f6 18 50 20 f0 a1 "
               "c1 00 00 01 b2 44 69 76 58 35 30 33 62 31 33 39 33 70 00 00 01 b2 58 76 69 44 36 39");

    QTest::newRow("refused: tagged already") << hex(Tagged320x240) << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: wide pixels") << hex(XvidWidePixels) << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: FFmpeg's mpeg4 encoder") << hex(Mpeg4Encoder) << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: build number without zeros")
        << hex("00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 7b 0c 28 10 78 51 8f 00 00 01 "
               "b2 58 76 69 44 36 39 30 30")
        << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: no user data")
        << hex("00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 7b 0c 28 10 78 51 8f")
        << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: layer cut short")
        << hex("00 00 01 b0 03 00 00 01 b5 09 00 00 01 00 00 00 01 20 00 bc 04 00 00 01 b2 58 76 69 44 30 30 36 39")
        << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: still texture, not video")
        << hex("00 00 01 b0 03 00 00 01 b5 11 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 7b 0c 28 10 78 51 8f 00 00 01 "
               "b2 58 76 69 44 30 30 36 39")
        << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: no visual object header")
        << hex("00 00 01 b0 03 00 00 01 00 00 00 01 20 00 bc 04 06 c4 00 7b 0c 28 10 78 51 8f 00 00 01 b2 58 76 69 44 "
               "30 30 36 39")
        << tagsOf(2, 2) << QByteArray();
    QTest::newRow("refused: nothing") << QByteArray() << tagsOf(2, 2) << QByteArray();
    // clang-format on
}

void TestFrontColourTags::headerGroup()
{
    QFETCH(QByteArray, group);
    QFETCH(ColourTags, tags);
    QFETCH(QByteArray, expected);

    const std::optional<std::string> tagged = taggedHeaderGroup(group.toStdString(), tags);
    QCOMPARE(tagged.has_value(), !expected.isEmpty());
    if (tagged)
        QCOMPARE(QByteArray::fromStdString(*tagged).toHex(' '), expected.toHex(' '));
}

void TestFrontColourTags::aviFile_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("taggedGroups");
    QTest::addColumn<QByteArray>("expected");  // the whole file afterwards

    // Chunks are named by the stream's number in two digits: the video's
    // key frames are tagged, whatever else holds a header group is not.
    const QByteArray sound = chunk("00wb", QByteArray(24, '\x55'));
    QTest::newRow("video is stream 0")
        << aviOf({"vids", "auds"},
                 chunk("00dc", keyFrame(Xvid320x240)) + chunk("01wb", QByteArray(24, '\x55')))
        << 1
        << aviOf({"vids", "auds"},
                 chunk("00dc", keyFrame(Tagged320x240)) + chunk("01wb", QByteArray(24, '\x55')));
    QTest::newRow("sound first: the video is stream 1, 01dc")
        << aviOf({"auds", "vids"}, sound + chunk("01dc", keyFrame(Xvid320x240)) + sound
                                       + chunk("01dc", keyFrame(Xvid320x240)))
        << 2
        << aviOf({"auds", "vids"}, sound + chunk("01dc", keyFrame(Tagged320x240)) + sound
                                       + chunk("01dc", keyFrame(Tagged320x240)));
    QTest::newRow("the video is stream 1: 10dc is another's")
        << aviOf({"auds", "vids"},
                 chunk("10dc", keyFrame(Xvid320x240)) + chunk("01dc", keyFrame(Xvid320x240)))
        << 1
        << aviOf({"auds", "vids"},
                 chunk("10dc", keyFrame(Xvid320x240)) + chunk("01dc", keyFrame(Tagged320x240)));
    const QList<QByteArray> tenSounds(10, "auds");
    QTest::newRow("ten sound streams first: the video is stream 10, 10dc")
        << aviOf(tenSounds + QList<QByteArray>{"vids"},
                 chunk("01dc", keyFrame(Xvid320x240)) + chunk("10dc", keyFrame(Xvid320x240)))
        << 1
        << aviOf(tenSounds + QList<QByteArray>{"vids"},
                 chunk("01dc", keyFrame(Xvid320x240)) + chunk("10dc", keyFrame(Tagged320x240)));
    const QByteArray untouched = aviOf({"auds"}, chunk("00dc", keyFrame(Xvid320x240)));
    QTest::newRow("no video stream: nothing") << untouched << 0 << untouched;
    // clang-format on
}

// The tags written into an AVI in place, found by the video's stream number.
void TestFrontColourTags::aviFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, taggedGroups);
    QFETCH(QByteArray, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("output.avi");
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(written.write(file), file.size());
    written.close();

    QCOMPARE(int(tagAviColours(path.toStdString(), tagsOf(2, 2))), taggedGroups);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toHex(' '), expected.toHex(' '));
}

QTEST_APPLESS_MAIN(TestFrontColourTags)
#include "tst_frontcolourtags.moc"
