// SPDX-License-Identifier: GPL-3.0-or-later
// The classic translation given the source's facts: the filters it adds
// to the command, and whether the video's colours are tagged.

#include <QtTest>

#include "ArgumentLists.h"
#include "MadeSourceFacts.h"
#include "options/ClassicOptions.h"

// Checks what the translation adds once it knows the source's size, colours and channels: a filter
// chain, -ac 2 for sound with more channels, and tags for the video's colours. The filter rows
// compare the complete command as text, so the order of filters and options counts. The tag rows
// ask only whether tags are present, not what they hold. Facts come from small builders or are
// filled in by hand, so no video is probed.
class TestSourceTranslation : public QObject
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void colourTags_data();
    void colourTags();
};

void TestSourceTranslation::filters_data()
{
    // clang-format off
    QTest::addColumn<SourceFacts>("facts");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("translated");

    const QString preset = "-i in.mp4 -vcodec xvid -acodec mp3 -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000 out.avi";
    // What the preset becomes in every row that uses it; each row appends only what its source
    // adds. 150kb turns into 150k and the bare 128 into 128k.
    const QString start = "-i in.mp4 -vcodec libxvid -vtag XVID -acodec libmp3lame -b:v 150k -r 30 -s 320x240 "
                          "-b:a 128k -ar 48000 -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr";
    // 640x480 has the shape of 320x240, so no scale or pad is needed and only the picture's delay
    // remains. Its divisor is the -ar value, 48000 here.
    QTest::newRow("4:3: the same command as without facts")
        << videoFacts(640, 480) << preset
        << start + " -vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled out.avi";
    QTest::newRow("16:9: the fit before the picture's delay")
        << videoFacts(1280, 720) << preset
        << start + " -vf scale=320:180:threads=4,setsar=1,pad=320:240:0:32:black,setpts=PTS+1105/48000/TB"
                   " -avoid_negative_ts disabled out.avi";
    // The scaler's threads go to the step that brings the picture down, not
    // to the colour conversion at the small size.
    QTest::newRow("HD in BT.709: threads for the first scale only")
        << withColour(videoFacts(1920, 1080), "bt709", "bt709", "bt709") << preset
        << start + " -vf scale=320:180:threads=4,scale=in_color_matrix=bt709:out_color_matrix=bt601,setsar=1,"
                   "pad=320:240:0:32:black,setpts=PTS+1105/48000/TB -avoid_negative_ts disabled out.avi";
    // The tone mapping's slices get a fixed four threads; a count of the
    // user's stays theirs.
    QTest::newRow("HDR: four threads for the tone mapping's filters")
        << withColour(videoFacts(1920, 1080), "smpte2084", "bt2020", "bt2020nc") << preset
        << start + " -filter_threads 4 -vf scale=320:180:threads=4,zscale=transferin=smpte2084:primariesin=2020:"
                   "matrixin=2020_ncl:rangein=limited:transfer=linear:primaries=709:npl=203,format=gbrpf32le,"
                   "tonemap=tonemap=mobius:param=0.8:desat=0:peak=4.926,zscale=transferin=linear:primariesin=709:"
                   "transfer=709:primaries=709:matrix=170m:range=limited,format=yuv420p,setsar=1,"
                   "pad=320:240:0:32:black,setpts=PTS+1105/48000/TB -avoid_negative_ts disabled out.avi";
    // No second -filter_threads is added. The command has no -acodec mp3 either, so the chain ends
    // with the pad and has no setpts.
    QTest::newRow("HDR with the user's own filter threads")
        << withColour(videoFacts(1920, 1080), "smpte2084", "bt2020", "bt2020nc")
        << "-i in.mp4 -filter_threads 2 -s 320x240 out.avi"
        << "-i in.mp4 -filter_threads 2 -s 320x240 -fps_mode cfr -vf scale=320:180:threads=4,zscale=transferin="
           "smpte2084:primariesin=2020:matrixin=2020_ncl:rangein=limited:transfer=linear:primaries=709:npl=203,"
           "format=gbrpf32le,tonemap=tonemap=mobius:param=0.8:desat=0:peak=4.926,zscale=transferin=linear:"
           "primariesin=709:transfer=709:primaries=709:matrix=170m:range=limited,format=yuv420p,setsar=1,"
           "pad=320:240:0:32:black out.avi";
    // Six channels are brought down to two, as the command gives no -ac of its own.
    QTest::newRow("5.1: -ac 2 after the picture")
        << withChannels(videoFacts(640, 480), 6) << preset
        << start + " -vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled -ac 2 out.avi";
    // FFmpeg uses the last -vf given for a stream, so adding one would drop the user's hflip. The
    // 16:9 source thus goes without its fit.
    QTest::newRow("a filter of the user's is left alone")
        << videoFacts(1280, 720) << "-i in.mp4 -s 320x240 -vf hflip -ac 1 out.avi"
        << "-i in.mp4 -s 320x240 -vf hflip -ac 1 -fps_mode cfr out.avi";
    // Without -s there is no frame to fit the picture into, but the delay and -ac 2 don't depend
    // on the size. The divisor is now 44100, from -ar.
    QTest::newRow("no size asked: no fit, but no sound lost")
        << withChannels(videoFacts(1280, 720), 6) << "-i in.mp4 -vcodec xvid -acodec mp3 -ar 44100 out.avi"
        << "-i in.mp4 -vcodec libxvid -vtag XVID -acodec libmp3lame -ar 44100 -g 300 -trellis 1 -flags +mv4+aic "
           "-threads:v 4 -fps_mode cfr"
           " -vf setpts=PTS+1105/44100/TB -avoid_negative_ts disabled -ac 2 out.avi";
    // FFmpeg knows qvga as a size, but only digits around an x are read here, so the name is
    // passed on as it is.
    QTest::newRow("a size that is not WxH: no fit")
        << videoFacts(1280, 720) << "-i in.mp4 -s qvga out.avi" << "-i in.mp4 -s qvga -fps_mode cfr out.avi";
    // 99999999999 does not fit in 32 bits. It must be refused as a size, not cut to some smaller
    // number that would then be used for the fit.
    QTest::newRow("a size too large to be one: no fit")
        << videoFacts(1280, 720) << "-i in.mp4 -s 99999999999x240 out.avi"
        << "-i in.mp4 -s 99999999999x240 -fps_mode cfr out.avi";
    // With -an there is no sound to bring down, whatever the source's six channels.
    QTest::newRow("no sound wanted: no -ac")
        << withChannels(videoFacts(640, 480), 6) << "-i in.mp4 -an -s 320x240 out.avi"
        << "-i in.mp4 -an -s 320x240 -fps_mode cfr out.avi";
    // clang-format on
}

void TestSourceTranslation::filters()
{
    QFETCH(SourceFacts, facts);
    QFETCH(QString, command);
    QFETCH(QString, translated);

    // The encoder's name is left at its default, and the rows with -vcodec xvid count on that
    // being libxvid.
    TranslationSettings settings;
    settings.source = facts;
    QCOMPARE(toQt(translateClassicOptions(toStd(command.split(' ', Qt::SkipEmptyParts)), settings))
                 .join(' '),
             translated);
}

// Tags are expected only when the front builds the filters itself: facts are known, a size is
// asked for, the codec is xvid and the user gave no -vf. Each later row takes away one of these.
void TestSourceTranslation::colourTags_data()
{
    // clang-format off
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("withFacts");
    QTest::addColumn<bool>("tagged");

    // %1 takes a row's extra options. Left empty it makes two spaces in a row, which the split in
    // colourTags() drops.
    const QString preset = "-i in.mp4 -vcodec xvid -b 150 -s 320x240 -r 30 -acodec mp3 -ar 44100 "
                           "-ab 128 -ac 2 %1 out.avi";
    QTest::newRow("the front's filters") << preset.arg("") << true << true;
    // With the user's own filters the front does not control which colours come out, so it expects
    // no tags.
    QTest::newRow("the user's own -vf") << preset.arg("-vf hue=s=0") << true << false;
    QTest::newRow("no facts of the source") << preset.arg("") << false << false;
    // No -s, so nothing is scaled and no tags are expected, even though the source's facts are
    // given.
    QTest::newRow("no size of its own")
        << QString("-i in.mp4 -vcodec xvid out.avi") << true << false;
    QTest::newRow("another codec")
        << QString("-i in.mp4 -vcodec mpeg4 -s 320x240 out.avi") << true << false;
    // clang-format on
}

void TestSourceTranslation::colourTags()
{
    QFETCH(QString, command);
    QFETCH(bool, withFacts);
    QFETCH(bool, tagged);

    TranslationSettings settings;
    if (withFacts) {
        // One source for all rows with facts: 1280x720 in bt709. Only the command then decides
        // about the tags.
        SourceFacts facts;
        facts.hasVideo = true;
        facts.width = 1280;
        facts.height = 720;
        facts.colorSpace = "bt709";
        settings.source = facts;
    }
    std::vector<std::string> arguments;
    for (const QString &word : command.split(' ', Qt::SkipEmptyParts))
        arguments.push_back(word.toStdString());
    QCOMPARE(translateClassicCommand(arguments, settings).colourTags.has_value(), tagged);
}

QTEST_APPLESS_MAIN(TestSourceTranslation)
#include "tst_frontsourcetranslation.moc"
