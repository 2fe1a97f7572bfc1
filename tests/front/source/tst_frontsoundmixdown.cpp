// SPDX-License-Identifier: GPL-3.0-or-later
// How many channels the source's sound is mixed down to for the handheld,
// from the source's facts alone.

#include <QtTest>

#include "source/SoundMixdown.h"

class TestSoundMixdown : public QObject
{
    Q_OBJECT

private slots:
    void channels_data();
    void channels();
};

void TestSoundMixdown::channels_data()
{
    // clang-format off
    QTest::addColumn<bool>("hasAudio");
    QTest::addColumn<int>("sourceChannels");  // 0: FFprobe did not tell
    QTest::addColumn<int>("mixdown");         // 0: left as it is

    QTest::newRow("mono stays mono")              << true << 1 << 0;
    QTest::newRow("stereo stays stereo")          << true << 2 << 0;
    QTest::newRow("three channels: to stereo")    << true << 3 << 2;
    QTest::newRow("5.1 to stereo")                << true << 6 << 2;
    QTest::newRow("7.1 to stereo")                << true << 8 << 2;
    QTest::newRow("count unknown: left as it is") << true << 0 << 0;
    QTest::newRow("no sound, whatever the count") << false << 6 << 0;
    // clang-format on
}

void TestSoundMixdown::channels()
{
    QFETCH(bool, hasAudio);
    QFETCH(int, sourceChannels);
    QFETCH(int, mixdown);

    SourceFacts facts;
    facts.hasAudio = hasAudio;
    facts.audioChannels = sourceChannels;
    QCOMPARE(mixdownChannels(facts), mixdown);
}

QTEST_APPLESS_MAIN(TestSoundMixdown)
#include "tst_frontsoundmixdown.moc"
