// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an AVI was finished, from its chunk headers: the sizes FFmpeg
// writes last and the index after the pictures, in files made here byte by
// byte as FFmpeg writes them, finished or cut off.
#include <QtTest>

#include <sstream>

#include "avi/AviWhole.h"

namespace {

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A chunk stating its own size, or the size given (FFmpeg's placeholder
// 0xFFFFFFFF before it finishes).
QByteArray chunk(const QByteArray &id, const QByteArray &body, qint64 stated = -1)
{
    QByteArray padded = body;
    if (padded.size() % 2)
        padded += '\0';
    return id + littleEndian32(quint32(stated < 0 ? body.size() : stated)) + padded;
}

QByteArray list(const QByteArray &type, const QByteArray &body, qint64 stated = -1)
{
    return chunk("LIST", type + body, stated < 0 ? -1 : stated);
}

const QByteArray Header = list("hdrl", chunk("avih", QByteArray(56, '\0')));
const QByteArray Pictures =
    list("movi", chunk("00dc", QByteArray(1000, 'p')) + chunk("01wb", QByteArray(301, 's')));
const QByteArray Index = chunk("idx1", QByteArray(32, 'i'));

QByteArray riff(const QByteArray &type, const QByteArray &body, qint64 stated = -1)
{
    return chunk("RIFF", type + body, stated);
}

}  // namespace

class TestFrontAviWhole : public QObject
{
    Q_OBJECT

private slots:
    void whole_data();
    void whole();
};

void TestFrontAviWhole::whole_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("whole");

    const QByteArray finished = riff("AVI ", Header + Pictures + Index);
    QTest::newRow("finished") << finished << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("only the RIFF header") << finished.left(12) << false;
    // FFmpeg writes 0xFFFFFFFF for every size it does not know yet.
    QTest::newRow("never finished: sizes unknown") << riff(
        "AVI ", Header + list("movi", chunk("00dc", QByteArray(1000, 'p')), 0xFFFFFFFF), 0xFFFFFFFF)
                                                   << false;
    QTest::newRow("sizes written, index cut off") << finished.left(finished.size() - 20) << false;
    QTest::newRow("no index") << riff("AVI ", Header + Pictures) << false;
    QTest::newRow("index before the pictures") << riff("AVI ", Header + Index + Pictures) << false;
    QTest::newRow("no header list") << riff("AVI ", Pictures + Index) << false;
    QTest::newRow("pictures' list larger than stated RIFF")
        << riff("AVI ", Header + list("movi", chunk("00dc", QByteArray(10, 'p')), 5000) + Index)
        << false;
    QTest::newRow("bytes after the last chunk") << finished + QByteArray(40, '\0') << false;
    QTest::newRow("not an AVI") << riff("WAVE", Header + Pictures + Index) << false;
    // A large file: the index of each part is in the header, no idx1.
    QTest::newRow("large file, two parts")
        << riff("AVI ", Header + Pictures)
               + riff("AVIX", list("movi", chunk("00dc", QByteArray(500, 'p'))))
        << true;
    QTest::newRow("large file, second part cut off")
        << (riff("AVI ", Header + Pictures)
            + riff("AVIX", list("movi", chunk("00dc", QByteArray(500, 'p')))))
               .chopped(100)
        << false;
    QTest::newRow("large file, a second AVI")
        << riff("AVI ", Header + Pictures) + riff("AVI ", Header + Pictures) << false;
    // clang-format on
}

void TestFrontAviWhole::whole()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, whole);

    std::istringstream bytes(file.toStdString());
    QCOMPARE(aviIsWhole(bytes), whole);
}

QTEST_GUILESS_MAIN(TestFrontAviWhole)
#include "tst_frontaviwhole.moc"
