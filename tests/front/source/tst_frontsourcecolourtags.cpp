// SPDX-License-Identifier: GPL-3.0-or-later
// The colour tags a source's facts call for, or none where the picture is
// not converted to BT.601.

#include <QtTest>

#include "source/ColourTags.h"

// Checks colourTagsFor(), which turns the transfer, primaries and matrix names in a source's facts
// into numeric colour tags, or into no value. The table pairs the three names with the expected
// codes, and sourceTags() puts them into a SourceFacts by hand, so FFprobe is not needed. Matrix,
// range and video format are the same wherever tags are given, so they are checked as constants
// and not as columns.
class TestSourceColourTags : public QObject
{
    Q_OBJECT

private slots:
    void sourceTags_data();
    void sourceTags();
};

void TestSourceColourTags::sourceTags_data()
{
    // clang-format off
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<QString>("primaries");
    QTest::addColumn<QString>("matrix");
    // When this is false the two numbers after it are not looked at; the 0s just fill the row.
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<int>("expectedPrimaries");
    QTest::addColumn<int>("expectedTransfer");

    // Code 2 means unspecified: a source without tags still gets a value, and nothing is guessed.
    QTest::newRow("untagged") << ""
                              << ""
                              << "" << true << 2 << 2;
    QTest::newRow("BT.601 NTSC") << "smpte170m"
                                 << "smpte170m"
                                 << "smpte170m" << true << 6 << 6;
    QTest::newRow("BT.601 PAL") << "bt470bg"
                                << "bt470bg"
                                << "bt470bg" << true << 5 << 5;
    QTest::newRow("BT.709") << "bt709"
                            << "bt709"
                            << "bt709" << true << 1 << 1;
    // The matrix name is not used to guess the other two, which stay at 2.
    QTest::newRow("BT.709 matrix alone") << ""
                                         << ""
                                         << "bt709" << true << 2 << 2;
    // The names are known here, yet the codes are 2: BT.2020 is not passed on.
    QTest::newRow("BT.2020 SDR") << "bt2020-10"
                                 << "bt2020"
                                 << "bt2020nc" << true << 2 << 2;
    // Tone mapping leaves a BT.709 picture, so both codes are 1 and not those of the source.
    QTest::newRow("HDR PQ, tone mapped") << "smpte2084"
                                         << "bt2020"
                                         << "bt2020nc" << true << 1 << 1;
    QTest::newRow("HDR HLG, tone mapped") << "arib-std-b67"
                                          << "bt2020"
                                          << "bt2020nc" << true << 1 << 1;
    QTest::newRow("SMPTE 240M matrix, not converted") << "smpte240m"
                                                      << "smpte240m"
                                                      << "smpte240m" << false << 0 << 0;
    // Apart from the matrix this row equals the untagged one, so gbr by itself is what rules the
    // tags out.
    QTest::newRow("RGB") << ""
                         << ""
                         << "gbr" << false << 0 << 0;
    // clang-format on
}

void TestSourceColourTags::sourceTags()
{
    QFETCH(QString, transfer);
    QFETCH(QString, primaries);
    QFETCH(QString, matrix);
    QFETCH(bool, tagged);
    QFETCH(int, expectedPrimaries);
    QFETCH(int, expectedTransfer);

    SourceFacts facts;
    facts.hasVideo = true;
    facts.colorTransfer = transfer.toStdString();
    facts.colorPrimaries = primaries.toStdString();
    facts.colorSpace = matrix.toStdString();
    const std::optional<ColourTags> tags = colourTagsFor(facts);
    QCOMPARE(tags.has_value(), tagged);
    // Rows without tags end here; reading through an empty optional would be undefined.
    if (!tags)
        return;
    QCOMPARE(tags->primaries, expectedPrimaries);
    QCOMPARE(tags->transfer, expectedTransfer);
    // The matrix is 6 whatever the source had: a bt709 source gives primaries 1 and transfer 1,
    // but matrix 6.
    QCOMPARE(tags->matrix, 6);
    QCOMPARE(tags->fullRange, false);
    QCOMPARE(tags->videoFormat, 5);
}

QTEST_APPLESS_MAIN(TestSourceColourTags)
#include "tst_frontsourcecolourtags.moc"
