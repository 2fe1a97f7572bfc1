// SPDX-License-Identifier: GPL-3.0-or-later
// What each kind of source gets on its way into the handheld's 320x240
// picture, from its facts alone; and the short look's verdict on fields.

#include <QtTest>

#include "MadeSourceFacts.h"
#include "source/FieldLook.h"
#include "source/SourceFilters.h"

namespace {

// Checks the choices made before a source is converted: which FFmpeg video filters and sound
// channel count it gets, whether its field order has to be looked for in the pictures, and what
// the text printed by that look means. The data functions fill tables of made-up facts or printed
// counts with the expected answers, and the test of the same name runs once per row. The small
// helpers build facts and expected filter lists, so that a row shows just what sets it apart.
// Filters are compared as ordered lists, since their order changes the picture. No video is
// decoded here.
SourceFacts withLevels(SourceFacts facts, double masteringPeak, double contentPeak)
{
    // The facts came in by value, so a row can change the levels without touching the source it
    // started from. A level of 0 stands for one the source does not give.
    facts.masteringPeakNits = masteringPeak;
    facts.contentPeakNits = contentPeak;
    return facts;
}

// The tone mapping of an HDR source, whole: into linear light with
// reference white at 1.0 from what the source is taken to be in, its
// primaries into BT.709's, the highlights rolled off above 0.8 of reference
// white up to the peak (in reference whites), then SDR in BT.601.
QStringList toneMapped(const QString &transfer, const QString &primaries, const QString &matrix,
                       const QString &range, int white, const QString &peak)
{
    // One entry per filter, as the result is compared entry by entry. The order matters: tonemap
    // works on linear light in floating point, so the first zscale and the gbrpf32le format come
    // before it, and the way back to BT.709 transfer, the 170m matrix and limited range comes
    // after.
    return {
        "zscale=transferin=" + transfer + ":primariesin=" + primaries + ":matrixin=" + matrix
            + ":rangein=" + range + ":transfer=linear:primaries=709:npl=" + QString::number(white),
        "format=gbrpf32le", "tonemap=tonemap=mobius:param=0.8:desat=0:peak=" + peak,
        "zscale=transferin=linear:primariesin=709:transfer=709:primaries=709:matrix=170m:range=limited",
        "format=yuv420p"};
}

// Cuts a chain at its commas into one entry per filter. It suits chains whose options hold no
// comma themselves; an empty chain gives an empty list.
QStringList split(const char *chain)
{
    return QString(chain).split(',', Qt::SkipEmptyParts);
}

// Turns the filter list into Qt's type, so that QCOMPARE can set it against the expected
// QStringList and name the entry that differs.
QStringList toQt(const std::vector<std::string> &list)
{
    QStringList result;
    for (const std::string &item : list)
        result << QString::fromStdString(item);
    return result;
}

}  // namespace

// Qt Test finds the slots by name and runs each one ending in _data before its partner, which then
// fetches the columns by the same names and types. A column renamed in one of the two must be
// renamed in the other.
class TestSourceFilters : public QObject
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void toneMapping_data();
    void toneMapping();
    void lookNeeded_data();
    void lookNeeded();
    void fieldLook_data();
    void fieldLook();
};

void TestSourceFilters::filters_data()
{
    // clang-format off
    QTest::addColumn<SourceFacts>("facts");
    // The whole expected list, in order. An empty list means that the source needs no filter.
    QTest::addColumn<QStringList>("video");
    // 0 leaves the channels as they are; 2 asks for a mix to stereo.
    QTest::addColumn<int>("audioChannels");

    QTest::newRow("4:3 square pixels: nothing, -s makes it as always") << videoFacts(640, 480) << QStringList() << 0;
    QTest::newRow("4:3 HD, untagged: nothing") << videoFacts(1440, 1080) << QStringList() << 0;
    // The pixels are 8:9, so 720 stored columns show as 640 and the picture is 4:3. It needs no
    // bars, but unlike square-pixel 4:3 it is scaled and marked as having square pixels.
    QTest::newRow("4:3 from anamorphic NTSC DV: -s gives square pixels")
        << withAspect(videoFacts(720, 480), 8, 9) << split("scale=320:240,setsar=1") << 0;
    // An aspect of 0:1 is no usable ratio; taken as a factor it would give a picture without
    // width.
    QTest::newRow("unknown pixel shape counts as square") << withAspect(videoFacts(640, 480), 0, 1) << QStringList() << 0;
    // 320 * 720 / 1280 = 180 lines leave 60 for the bars. The middle would be at 30, and the
    // nearest multiple of 8 is 32, so 32 lines go above and 28 below.
    QTest::newRow("16:9 gets bars above and below")
        << videoFacts(1280, 720) << split("scale=320:180,setsar=1,pad=320:240:0:32:black") << 0;
    // The picture's edge goes on the encoder's 8x8 block grid: the multiple
    // of 8 nearest the middle (the lower of two as near), which is also even,
    // as a 4:2:0 picture shares its colours by pairs of lines and columns.
    QTest::newRow("21:9: 52 lines to the middle, 48 and 56 as near: 48")
        << videoFacts(2560, 1080) << split("scale=320:136,setsar=1,pad=320:240:0:48:black") << 0;
    // 320 * 400 / 720 = 177.8 becomes the even 178. The 142 - 80 = 62 lines left over put the
    // middle at 31, one line from 32.
    QTest::newRow("1.8:1: 31 lines to the middle, the grid's 32")
        << videoFacts(720, 400) << split("scale=320:178,setsar=1,pad=320:240:0:32:black") << 0;
    // The same rule sideways: 240 * 400 / 540 = 177.8 becomes 178 columns, 142 are left over, and
    // their half, 71, goes to 72.
    QTest::newRow("20:27 portrait: 71 columns to the middle, the grid's 72")
        << videoFacts(400, 540) << split("scale=178:240,setsar=1,pad=320:240:72:0:black") << 0;
    // 320 * 480 / 660 = 232.7 becomes the even 232. The middle is at 4, as near to 0 as to 8, and
    // the lower one wins, so the picture starts at the very top.
    QTest::newRow("nearly 4:3: 4 lines to the middle, one bar of 8 below")
        << videoFacts(660, 480) << split("scale=320:232,setsar=1,pad=320:240:0:0:black") << 0;
    // 240 * 1080 / 1920 = 135 is odd and becomes 136. Of the 184 columns left, half is 92, as near
    // to 88 as to 96, so the lower 88 is taken.
    QTest::newRow("9:16 portrait gets bars left and right")
        << videoFacts(1080, 1920) << split("scale=136:240,setsar=1,pad=320:240:88:0:black") << 0;
    // The facts hold the size as stored, 1920x1080, while the filters see the picture already
    // turned. Width and height must therefore change places before the fit, which gives the same
    // numbers as 1080x1920.
    QTest::newRow("landscape turned by 90 degrees is portrait")
        << turned(videoFacts(1920, 1080), 90) << split("scale=136:240,setsar=1,pad=320:240:88:0:black") << 0;
    QTest::newRow("turned by 270 degrees too")
        << turned(videoFacts(1920, 1080), 270) << split("scale=136:240,setsar=1,pad=320:240:88:0:black") << 0;
    // Half a turn leaves width and height in their places, so the picture still fits as it is.
    QTest::newRow("upside down 4:3: FFmpeg turns it, nothing else")
        << turned(videoFacts(640, 480), 180) << QStringList() << 0;
    // 720 * 64 / 45 = 1024, and 1024x576 is 16:9. The fit goes by the shape shown, not by the
    // stored 5:4.
    QTest::newRow("anamorphic PAL 16:9")
        << withAspect(videoFacts(720, 576), 64, 45) << split("scale=320:180,setsar=1,pad=320:240:0:32:black") << 0;
    // The colours are converted by a scale of their own, after the one that sets the size and
    // before the bars are added.
    QTest::newRow("HD in BT.709 goes to BT.601")
        << withColour(videoFacts(1920, 1080), "bt709", "bt709", "bt709")
        << split("scale=320:180,scale=in_color_matrix=bt709:out_color_matrix=bt601,setsar=1,pad=320:240:0:32:black") << 0;
    // A colour change alone is enough to call for filters: this shape would otherwise get an empty
    // list. Matrix and range are converted in the same step.
    QTest::newRow("4:3 in BT.709 full range: converted, no bars")
        << withColour(videoFacts(640, 480), "bt709", "bt709", "bt709", "pc")
        << split("scale=320:240,scale=in_color_matrix=bt709:out_color_matrix=bt601:in_range=pc:out_range=tv,setsar=1") << 0;
    // JPEG-style sources (MJPEG from cameras) often say their range only by
    // their pixel format.
    QTest::newRow("full range known only by its yuvj pixel format")
        << withPixelFormat(withColour(videoFacts(640, 480), "", "", "", ""), "yuvj422p")
        << split("scale=320:240,scale=in_range=pc:out_range=tv,setsar=1") << 0;
    QTest::newRow("full range by its yuvj pixel format, range unknown, bars")
        << withPixelFormat(withColour(videoFacts(1280, 720), "", "", "", "unknown"), "yuvj420p")
        << split("scale=320:180,scale=in_range=pc:out_range=tv,setsar=1,pad=320:240:0:32:black")
        << 0;
    // The counterpart of the yuvj rows: the same missing tags with a plain pixel format must not
    // set off a range conversion, which would flatten the contrast of a limited picture.
    QTest::newRow("yuv420p with the range unsaid: limited, nothing")
        << withPixelFormat(withColour(videoFacts(640, 480), "", "", "", ""), "yuv420p")
        << QStringList() << 0;
    // Its matrix is already the one the target uses, so being tagged is no reason for a
    // conversion.
    QTest::newRow("SD tagged BT.601: nothing")
        << withColour(videoFacts(640, 480), "smpte170m", "smpte170m", "smpte170m") << QStringList() << 0;
    // Scaling first leaves 320x180 = 57600 pixels for the costly floating-point steps instead of
    // 3840x2160 = 8294400, 144 times fewer. The bars come last, so they are not mapped.
    QTest::newRow("PQ HDR is tone-mapped after it is made small")
        << withColour(videoFacts(3840, 2160), "smpte2084", "bt2020", "bt2020nc")
        << (QStringList{"scale=320:180"} + toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926")
            + split("setsar=1,pad=320:240:0:32:black"))
        << 0;
    // Turned, it is 1080x1440, which makes 180x240. The 140 columns left put the middle at 70, and
    // the grid moves it to 72.
    QTest::newRow("HLG portrait phone video, turned, 4:3 HDR too")
        << turned(withColour(videoFacts(1440, 1080), "arib-std-b67", "bt2020", "bt2020nc"), 90)
        << (QStringList{"scale=180:240"} + toneMapped("arib-std-b67", "2020", "2020_ncl", "limited", 203, "4.926")
            + split("setsar=1,pad=320:240:72:0:black"))
        << 0;
    QTest::newRow("interlaced 4:3, top field first: deinterlaced only")
        << withFields(videoFacts(640, 480), "tt") << split("bwdif=mode=send_frame:parity=tff:deint=all") << 0;
    // The second letter decides the parity: it is the order of showing that bwdif needs, not the
    // order of coding.
    QTest::newRow("interlaced, bottom field shown first though top coded first")
        << withFields(videoFacts(640, 480), "tb") << split("bwdif=mode=send_frame:parity=bff:deint=all") << 0;
    // Scaling first would mix neighbouring lines, which belong to two moments, and the fields
    // could no longer be told apart. The comma ending the first literal keeps the two joined
    // pieces separate filters.
    QTest::newRow("1080i: deinterlaced before it is made small")
        << withFields(withColour(videoFacts(1920, 1080), "bt709", "bt709", "bt709"), "bb")
        << split("bwdif=mode=send_frame:parity=bff:deint=all,"
                 "scale=320:180,scale=in_color_matrix=bt709:out_color_matrix=bt601,setsar=1,pad=320:240:0:32:black")
        << 0;
    QTest::newRow("fields unknown: left as they are") << withFields(videoFacts(640, 480), "") << QStringList() << 0;
    QTest::newRow("5.1 sound mixed to stereo") << withChannels(videoFacts(640, 480), 6) << QStringList() << 2;
    QTest::newRow("mono stays mono") << withChannels(videoFacts(640, 480), 1) << QStringList() << 0;
    // Filled by hand and not from videoFacts, so it has no picture: the video list stays empty
    // while the 8 channels still become 2.
    SourceFacts soundOnly;
    soundOnly.hasAudio = true;
    soundOnly.audioChannels = 8;
    QTest::newRow("sound only, 7.1") << soundOnly << QStringList() << 2;
    // With a width and height of 0 there is no shape to work out bars from, so the source is
    // passed on without filters.
    SourceFacts sizeUnknown = videoFacts(0, 0);
    QTest::newRow("size unknown: nothing") << sizeUnknown << QStringList() << 0;
    // clang-format on
}

void TestSourceFilters::filters()
{
    QFETCH(SourceFacts, facts);
    QFETCH(QStringList, video);
    QFETCH(int, audioChannels);

    const SourceFilters filters = sourceFilters(facts, 320, 240);
    QCOMPARE(toQt(filters.video), video);
    QCOMPARE(filters.audioChannels, audioChannels);
}

// HDR sources by their tags (present, missing, contradictory) and light
// levels: what each is taken to be in, and the levels it is mapped by.
void TestSourceFilters::toneMapping_data()
{
    // clang-format off
    QTest::addColumn<SourceFacts>("facts");
    // Holds just the tone mapping steps; toneMapping() puts the scaling and the bars around them.
    QTest::addColumn<QStringList>("mapping");

    // One shape for the whole table, so that the rows differ in colour tags and light levels
    // alone.
    const SourceFacts hd = videoFacts(1920, 1080);
    // Without any levels the peak is taken as 1000 nits: 1000 / 203 = 4.926 reference whites.
    QTest::newRow("PQ, BT.2020, all tagged")
        << withColour(hd, "smpte2084", "bt2020", "bt2020nc")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("HLG, BT.2020, all tagged")
        << withColour(hd, "arib-std-b67", "bt2020", "bt2020nc")
        << toneMapped("arib-std-b67", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("PQ, primaries missing: BT.2020's")
        << withColour(hd, "smpte2084", "", "bt2020nc")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("PQ, matrix missing: BT.2020's")
        << withColour(hd, "smpte2084", "bt2020", "")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("PQ, only the transfer tagged, range too: limited")
        << withColour(hd, "smpte2084", "", "", "")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("HLG, only the transfer tagged")
        << withColour(hd, "arib-std-b67", "", "", "")
        << toneMapped("arib-std-b67", "2020", "2020_ncl", "limited", 203, "4.926");
    // A tag outside what the chain handles is treated like a missing one, whereas the known but
    // unlikely ones in the next rows are kept.
    QTest::newRow("PQ, primaries the chain does not convert from (film): BT.2020's")
        << withColour(hd, "smpte2084", "film", "bt2020nc")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("contradictory: PQ in BT.709 primaries, taken at its word")
        << withColour(hd, "smpte2084", "bt709", "bt2020nc")
        << toneMapped("smpte2084", "709", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("contradictory: HLG with the BT.709 matrix, taken at its word")
        << withColour(hd, "arib-std-b67", "bt2020", "bt709")
        << toneMapped("arib-std-b67", "2020", "709", "limited", 203, "4.926");
    QTest::newRow("contradictory: PQ with the BT.601 matrix")
        << withColour(hd, "smpte2084", "bt2020", "smpte170m")
        << toneMapped("smpte2084", "2020", "170m", "limited", 203, "4.926");
    // RGB has no YUV matrix to undo, so the tag cannot be true of this stream and the default
    // takes its place.
    QTest::newRow("contradictory: a YUV stream saying RGB: BT.2020's matrix")
        << withColour(hd, "smpte2084", "bt2020", "gbr")
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("PQ, BT.2020 constant luminance")
        << withColour(hd, "smpte2084", "bt2020", "bt2020c")
        << toneMapped("smpte2084", "2020", "2020_cl", "limited", 203, "4.926");
    // The range goes into the first zscale as rangein, so no separate scale for it is expected.
    QTest::newRow("HLG, full range")
        << withColour(hd, "arib-std-b67", "bt2020", "bt2020nc", "pc")
        << toneMapped("arib-std-b67", "2020", "2020_ncl", "full", 203, "4.926");
    // The content's own peak goes before that of the mastering display: 400 / 203 = 1.970, not
    // 1000 / 203.
    QTest::newRow("PQ, content light 400 nits: less to roll off")
        << withLevels(withColour(hd, "smpte2084", "bt2020", "bt2020nc"), 1000, 400)
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "1.970");
    // A content level of 0 falls back to the mastering peak: 4000 / 203 = 19.704.
    QTest::newRow("PQ, mastered on 4000 nits, no content light")
        << withLevels(withColour(hd, "smpte2084", "bt2020", "bt2020nc"), 4000, 0)
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "19.704");
    // The peak lies below the usual 203, so white comes down to 150 and the peak is 150 / 150 =
    // 1.000. Keeping 203 would put the peak below white.
    QTest::newRow("PQ, brightest 150 nits: that is its white")
        << withLevels(withColour(hd, "smpte2084", "bt2020", "bt2020nc"), 1000, 150)
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 150, "1.000");
    // 600 / 203 = 2.956. Believing the 20 would make that white and blow out nearly the whole
    // picture.
    QTest::newRow("PQ, content light of 20 nits not believed: the mastering peak")
        << withLevels(withColour(hd, "smpte2084", "bt2020", "bt2020nc"), 600, 20)
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "2.956");
    // Both levels are turned down, one after the other, which leaves the assumed 1000 nits.
    QTest::newRow("PQ, levels past PQ's 10000 nits not believed")
        << withLevels(withColour(hd, "smpte2084", "bt2020", "bt2020nc"), 50000, 20000)
        << toneMapped("smpte2084", "2020", "2020_ncl", "limited", 203, "4.926");
    QTest::newRow("HLG: levels left to its nominal display")
        << withLevels(withColour(hd, "arib-std-b67", "bt2020", "bt2020nc"), 4000, 2000)
        << toneMapped("arib-std-b67", "2020", "2020_ncl", "limited", 203, "4.926");
    // clang-format on
}

void TestSourceFilters::toneMapping()
{
    QFETCH(SourceFacts, facts);
    QFETCH(QStringList, mapping);

    const SourceFilters filters = sourceFilters(facts, 320, 240);
    // 1920x1080 makes 320x180 in every row, so what surrounds the mapping is fixed, and a
    // difference points to the mapping itself.
    QCOMPARE(toQt(filters.video),
             QStringList{"scale=320:180"} + mapping + split("setsar=1,pad=320:240:0:32:black"));
}

void TestSourceFilters::lookNeeded_data()
{
    // clang-format off
    QTest::addColumn<QString>("codec");
    // Empty and "unknown" both mean that the source does not say; any other value here settles the
    // matter without a look.
    QTest::addColumn<QString>("fieldOrder");
    QTest::addColumn<bool>("needed");

    QTest::newRow("MPEG-4 Part 2 in AVI says nothing") << "mpeg4" << "" << true;
    QTest::newRow("MJPEG, unknown") << "mjpeg" << "unknown" << true;
    QTest::newRow("H.264 says progressive") << "h264" << "progressive" << false;
    QTest::newRow("DV says bottom first") << "dvvideo" << "bb" << false;
    QTest::newRow("Theora cannot be interlaced") << "theora" << "unknown" << false;
    QTest::newRow("GIF cannot be interlaced") << "gif" << "" << false;
    // clang-format on
}

void TestSourceFilters::lookNeeded()
{
    QFETCH(QString, codec);
    QFETCH(QString, fieldOrder);
    QFETCH(bool, needed);

    SourceFacts facts = videoFacts(640, 480);
    facts.videoCodec = codec.toStdString();
    facts.fieldOrder = fieldOrder.toStdString();
    QCOMPARE(needsFieldLook(facts), needed);
    // Without a picture there is nothing to look at, whatever codec and field order the facts
    // still hold.
    facts.hasVideo = false;
    QVERIFY(!needsFieldLook(facts));
}

void TestSourceFilters::fieldLook_data()
{
    // clang-format off
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("order");

    // Printed like the metadata of FFmpeg's idet filter. The first arg() fills both %1 with the
    // picture's number, then the call with four texts fills %2 to %5, giving single and multiple
    // detection the same counts.
    const QString counts = "frame:%1 pts:%1 pts_time:0\n"
                           "lavfi.idet.single.tff=%2\n"
                           "lavfi.idet.single.bff=%3\n"
                           "lavfi.idet.single.progressive=%4\n"
                           "lavfi.idet.multiple.current_frame=tff\n"
                           "lavfi.idet.multiple.tff=%2\n"
                           "lavfi.idet.multiple.bff=%3\n"
                           "lavfi.idet.multiple.progressive=%4\n"
                           "lavfi.idet.multiple.undetermined=%5\n";
    QTest::newRow("top field first") << counts.arg(59).arg("55.00", "0.00", "3.00", "2.00") << "tt";
    // The counts add up from picture to picture, so the block of picture 59 is the full tally; the
    // top-first count in the earlier block must not sway the verdict.
    QTest::newRow("bottom field first, last counts win")
        << counts.arg(1).arg("1.00", "0.00", "0.00", "0.00") + counts.arg(59).arg("0.00", "58.00", "0.00", "2.00")
        << "bb";
    QTest::newRow("progressive") << counts.arg(59).arg("2.00", "1.00", "50.00", "7.00") << "progressive";
    QTest::newRow("a still picture tells nothing") << counts.arg(59).arg("0.00", "0.00", "0.00", "60.00")
                                                  << "progressive";
    // All 6 pictures that were decided are combed, but 54 of 60 were not decided: too few to
    // deinterlace by.
    QTest::newRow("a few combed pictures among many unknown")
        << counts.arg(59).arg("6.00", "0.00", "0.00", "54.00") << "progressive";
    QTest::newRow("mixed, mostly progressive") << counts.arg(59).arg("20.00", "0.00", "30.00", "10.00")
                                               << "progressive";
    // 44 against 12 is about 3.7 to 1, so a clear majority of combed pictures is still not enough.
    QTest::newRow("mixed, interlaced short of four to one")
        << counts.arg(59).arg("44.00", "0.00", "12.00", "4.00") << "progressive";
    QTest::newRow("both orders: no clear order")
        << counts.arg(59).arg("30.00", "28.00", "0.00", "2.00") << "progressive";
    // Changes 55.00 to 5.00 in the single counts and leaves the multiple ones at 55.00, so the two
    // kinds of detection contradict each other.
    QTest::newRow("single and multiple disagree")
        << counts.arg(59).arg("55.00", "0.00", "3.00", "2.00").replace("single.tff=55", "single.tff=5")
        << "progressive";
    QTest::newRow("no answer") << "" << "progressive";

    // What the look printed on sources made as tst_frontsources and
    // tests/front/common/fieldlooks/make make them: the interlaced ones by
    // weaving two pictures into one, the progressive ones as they come.
    const QList<std::pair<const char *, const char *>> looks{
        {"testsrc2-1280x720", "progressive"},
        {"testsrc2-1280x720-ffmpeg-threshold", "progressive"},
        {"testsrc2-640x480", "progressive"},
        {"testsrc-1280x720", "progressive"},
        {"mandelbrot-640x480", "progressive"},
        {"still-grey", "progressive"},
        {"fade-in", "progressive"},
        {"smpte-bars", "progressive"},
        {"running-box-top-first", "tt"},
        {"running-box-bottom-first", "bb"},
        {"testsrc2-60i-top-first", "tt"},
        {"testsrc2-60i-bottom-first", "bb"},
        {"mandelbrot-50i-top-first", "tt"},
        {"mandelbrot-50i-bottom-first", "bb"},
    };
    for (const auto &[name, order] : looks) {
        // FIELD_LOOKS has to be a string literal set by the build, as QStringLiteral takes nothing
        // else. A file that cannot be opened fails the check and leaves the function, so the rows
        // after it are not added.
        QFile file(QStringLiteral(FIELD_LOOKS) + "/" + name + ".txt");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QTest::newRow(name) << QString::fromUtf8(file.readAll()) << order;
    }
    // clang-format on
}

void TestSourceFilters::fieldLook()
{
    QFETCH(QString, output);
    QFETCH(QString, order);
    QCOMPARE(QString::fromStdString(fieldOrderSeen(output.toStdString())), order);
}

// No application object is made: the code under test takes plain values and needs no event loop.
QTEST_APPLESS_MAIN(TestSourceFilters)
#include "tst_frontsourcefilters.moc"
