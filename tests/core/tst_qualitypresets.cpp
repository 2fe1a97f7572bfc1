// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "QualityPresets.h"

// Holds the five quality presets to values written out by hand, so that a changed character in a
// caption, an option string or a description line fails a row. Qt Test runs table() once for each
// row of table_data(), matching the two by the _data suffix, while lookup() checks the default,
// the count and the numbers just outside the range.
class TestQualityPresets : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void lookup();
};

void TestQualityPresets::table_data()
{
    // clang-format off
    QTest::addColumn<int>("number");
    // Compared exactly: the captions of presets 1, 2 and 5 end in a space, those of 3 and 4 do
    // not.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("lines");

    // Each option string gives -b and -ab twice, and the description lines quote the later pair:
    // here 300 and 192, not the 800kb that comes first.
    QTest::newRow("1 very good") << 1 << "Very Good Quality "
        << "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 300kb -r 30 -s 320x240 -ab 192 -ar 48000"
        << QStringList{"Resolution: 320x240", "FPS and Video BitRate: 30 / 300",
                       "Audio BitRate and SampleRate: 192 / 48000", "Best For: DVD / AVI / x264"};
    QTest::newRow("2 good") << 2 << "Good Quality "
        << "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 160 -ar 48000"
        << QStringList{"Resolution: 320x240", "FPS and Video BitRate: 30 / 200",
                       "Audio BitRate and SampleRate: 160 / 48000", "Best For: DVD / AVI / RMVB"};
    QTest::newRow("3 average") << 3 << "Average Quality"
        << "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000"
        << QStringList{"Resolution: 320x240", "FPS and Video BitRate: 30 / 150",
                       "Audio BitRate and SampleRate: 128 / 48000", "Best For: FLV / SWF [ YouTube ]"};
    QTest::newRow("4 good video") << 4 << "Good Video / Average Sound"
        << "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 128 -ar 48000"
        << QStringList{"Resolution: 320x240", "FPS and Video BitRate: 30 / 200",
                       "Audio BitRate and SampleRate: 128 / 48000", "Best For: Music Videos"};
    QTest::newRow("5 good sound") << 5 << "Average Video / Good Sound "
        << "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 160 -ar 48000"
        << QStringList{"Resolution: 320x240", "FPS and Video BitRate: 30 / 150",
                       "Audio BitRate and SampleRate: 160 / 48000", "Best For: Music Videos"};
    // clang-format on
}

void TestQualityPresets::table()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);

    const QualityPreset &preset = qualityPreset(number);
    QCOMPARE(preset.number, number);
    QCOMPARE(QString::fromStdString(preset.caption), caption);
    QCOMPARE(QString::fromStdString(preset.options), options);
    // The rows differ only in three-digit rates, so all share one length; an -ab of 96 would make
    // it 86.
    QCOMPARE(preset.options.size(), std::size_t(87));
    for (int line = 0; line < 4; ++line)
        QCOMPARE(QString::fromStdString(preset.lines[std::size_t(line)]), lines.at(line));
}

void TestQualityPresets::lookup()
{
    QCOMPARE(DefaultPreset, 1);
    QCOMPARE(int(qualityPresets().size()), 5);
    // Numbers start at 1, so 0 and 6 are the nearest invalid ones on either side.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, qualityPreset(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, qualityPreset(6));
}

QTEST_APPLESS_MAIN(TestQualityPresets)
#include "tst_qualitypresets.moc"
