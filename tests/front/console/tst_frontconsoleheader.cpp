// SPDX-License-Identifier: GPL-3.0-or-later
// The header the console shows before a run: the source, its facts, the
// target and what it is made of, read from the command FFmpeg is given.

#include <QtTest>

#include "console/ConsoleHeader.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    // Zero is a known value; only numbers below it give nullopt.
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

// Picture and sound options are mixed here, while the header tells size, rate and picture first,
// then sound. -n, -vtag and -fps_mode leave no trace in the expected lines.
const std::vector<std::string> Preset3 = {
    "-n",    "-i",        "/v/clip.mp4", "-vcodec",      "libxvid", "-vtag",
    "XVID",  "-acodec",   "libmp3lame",  "-b:v",         "150k",    "-r",
    "30",    "-s",        "320x240",     "-b:a",         "128k",    "-ar",
    "48000", "-fps_mode", "cfr",         "/w/output.avi"};

}  // namespace

// header() compares the whole header, with the source's facts and commands that are easy to
// misread. headerTarget() leaves the facts out and varies the options, to see how the target's
// lines are put together and wrapped.
class TestConsoleHeader : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void headerTarget_data();
    void headerTarget();
};

void TestConsoleHeader::header_data()
{
    // clang-format off
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("facts");        // "none" for no answer from FFprobe
    QTest::addColumn<QStringList>("command");  // as translated, the output last
    QTest::addColumn<QStringList>("lines");

    QStringList preset3;
    for (const std::string &argument : Preset3)
        preset3 << QString::fromStdString(argument);
    const QString target = "Target: /w/output.avi";
    // 83 columns on one line; wrapped between parts, each line keeps clear of the 80th column.
    const QString rates = "        320x240 at 30 fps, Xvid video at 150 kb/s,";
    const QString sound = "        MP3 sound at 128 kb/s, 48000 Hz";
    QTest::newRow("a phone video")
        << "/v/clip.mp4"
        << "60 h264 1920 1080 aac stereo 2" << preset3
        << QStringList{"Source: /v/clip.mp4",
                       "        1:00 long, 1920x1080 H.264 video, stereo AAC sound", target, rates,
                       sound};
    // Without facts the line under the source is left out altogether, not filled with unknowns.
    QTest::newRow("FFprobe said nothing")
        << "/v/clip.mp4"
        << "none" << preset3 << QStringList{"Source: /v/clip.mp4", target, rates, sound};
    // The -1 becomes "length unknown" through known(). A codec without a friendlier name is shown
    // by its own, with its ESC made visible so that it cannot clear the screen.
    QTest::newRow("a stream of unknown length, no sound, unknown codec")
        << "/v/live.ts"
        << "-1 qux\x1b[2J 640 480 - - 0" << preset3
        << QStringList{"Source: /v/live.ts",
                       "        length unknown, 640x480 qux\\x1B[2J video, no sound", target, rates,
                       sound};
    // 2.4 seconds are shown as 0:02. With "-" for the layout, the number of channels describes the
    // sound instead.
    QTest::newRow("sound only, channels without a layout")
        << "/v/tone.mp3"
        << "2.4 - 0 0 mp3 - 6" << preset3
        << QStringList{"Source: /v/tone.mp3", "        0:02 long, no picture, 6-channel MP3 sound",
                       target, rates, sound};
    // The header turns the ESC and BEL of a name into \x1B and \x07, so the name is read and not
    // obeyed as a title sequence.
    QTest::newRow("a name that would drive the terminal")
        << "/v/a\x1b]0;owned\x07.mp4"
        << "none" << preset3
        << QStringList{"Source: /v/a\\x1B]0;owned\\x07.mp4", target, rates, sound};
    // The values are read by the options' table, as FFmpeg reads them: a
    // value that looks like an option the header asks for is a value.
    QTest::newRow("an input named like the rate option")
        << "-r"
        << "none"
        << QStringList{"-n", "-i", "-r", "-vcodec", "libxvid", "-b:v", "150k", "/w/output.avi"}
        << QStringList{"Source: -r", target, "        Xvid video at 150 kb/s"};
    // -t takes the second -s as its value, so -r 30 is still read as the rate. A plain search for
    // -s would find that one last and take "-r" for the size.
    QTest::newRow("a time that looks like the size option, after the size")
        << "/v/clip.mp4"
        << "none" << QStringList{"-i", "/v/clip.mp4", "-s", "320x240",      "-t",
                                 "-s", "-r",          "30", "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        320x240 at 30 fps"};
    // -metadata takes "-b:a" as its value, so no bit rate is shown. A plain search would give
    // "-acodec" as the rate.
    QTest::newRow("a title that looks like the sound rate option")
        << "/v/clip.mp4"
        << "none"
        << QStringList{"-i",         "/v/clip.mp4", "-metadata", "-b:a",         "-acodec",
                       "libmp3lame", "-ar",         "48000",     "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        MP3 sound, 48000 Hz"};
    // -vf takes "-c:v", so the codec stays libxvid. Without a size the line starts at "at 30 fps".
    QTest::newRow("a filter that looks like the codec option")
        << "/v/clip.mp4"
        << "none" << QStringList{"-i",   "/v/clip.mp4", "-vcodec", "libxvid",      "-vf",
                                 "-c:v", "-r",          "30",      "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        at 30 fps, Xvid video"};
    // -c:v and -vcodec name the same option, and the last one given wins, so libxvid replaces
    // h264.
    QTest::newRow("the later of the codec's names counts")
        << "/v/clip.mp4"
        << "none"
        << QStringList{"-i", "/v/clip.mp4", "-c:v", "h264", "-vcodec", "libxvid", "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        Xvid video"};
    // clang-format on
}

void TestConsoleHeader::header()
{
    QFETCH(QString, source);
    QFETCH(QString, facts);
    QFETCH(QStringList, command);
    QFETCH(QStringList, lines);

    // Stays empty for "none", which is not the same as facts that are present but say nothing is
    // known.
    std::optional<SourceFacts> read;
    if (facts != "none") {
        // duration, video codec, width, height, audio codec, layout, channels; "-" for none
        const QStringList words = facts.split(' ');
        // The words are indexed without a check, so a row must give all seven, with "-", 0 or -1
        // where there is nothing to tell.
        SourceFacts told;
        told.durationSeconds = known(words[0].toDouble());
        told.hasVideo = words[1] != "-";
        told.videoCodec = told.hasVideo ? words[1].toStdString() : "";
        told.width = words[2].toInt();
        told.height = words[3].toInt();
        told.hasAudio = words[4] != "-";
        told.audioCodec = told.hasAudio ? words[4].toStdString() : "";
        told.channelLayout = words[5] == "-" ? "" : words[5].toStdString();
        told.audioChannels = words[6].toInt();
        read = told;
    }
    std::vector<std::string> arguments;
    for (const QString &argument : command)
        arguments.push_back(argument.toStdString());
    // The output path in the call is fixed, so the commands in header_data() have to end with the
    // same /w/output.avi.
    QStringList said;
    for (const std::string &line :
         consoleHeader(source.toStdString(), read, "/w/output.avi", arguments))
        said << QString::fromStdString(line);
    QCOMPARE(said, lines);
}

void TestConsoleHeader::headerTarget_data()
{
    // clang-format off
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("options");  // between the input and the output
    QTest::addColumn<QStringList>("lines");

    // With "Target: " before it this makes 71 columns, within the limit headerTarget() sets for
    // each line. Its spaces do no harm, since the target is never split.
    const QString home = "/home/alexandra/Videos/Holiday in Portugal 2026/beach-day-3.avi";
    QTest::newRow("the largest preset, a typical path")
        << home
        << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, Xvid video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    // "MPEG-4" is two characters longer than "Xvid", yet the break stays between picture and
    // sound.
    QTest::newRow("the fallback encoder's longer name")
        << home << "-vcodec mpeg4 -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, MPEG-4 video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    // Without -r the size stands alone, and without -ar the sound ends at its bit rate: 62 columns
    // in all.
    QTest::newRow("short enough for one line")
        << "/w/o.avi"
        << "-vcodec libxvid -acodec libmp3lame -b:v 300k -s 320x240 -b:a 192k"
        << QStringList{"Target: /w/o.avi",
                       "        320x240, Xvid video at 300 kb/s, MP3 sound at 192 kb/s"};
    QTest::newRow("79 columns, one line")
        << "/w/o.avi"
        << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48"
        << QStringList{
               "Target: /w/o.avi",
               "        320x240 at 30 fps, Xvid video at 300 kb/s, MP3 sound at 192 kb/s, 48 Hz"};
    // One digit more than the row above makes 80 columns. The whole sound part then moves down,
    // not just "480 Hz", which would still leave the first line short enough.
    QTest::newRow("80 columns, wrapped")
        << "/w/o.avi"
        << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 480"
        << QStringList{"Target: /w/o.avi", "        320x240 at 30 fps, Xvid video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 480 Hz"};
    QTest::newRow("sound only") << "/w/o.avi"
                                << "-acodec libmp3lame -b:a 192k"
                                << QStringList{"Target: /w/o.avi", "        MP3 sound at 192 kb/s"};
    // clang-format on
}

void TestConsoleHeader::headerTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);

    std::vector<std::string> command{"-n", "-i", "/v/clip.mp4"};
    // Split at single spaces, so no option value in a row may contain one.
    for (const QString &option : options.split(' '))
        command.push_back(option.toStdString());
    command.push_back(target.toStdString());
    QStringList said;
    for (const std::string &line :
         consoleHeader("/v/clip.mp4", std::nullopt, target.toStdString(), command))
        said << QString::fromStdString(line);
    // The first line is the source's. No facts are given, so the target follows it directly.
    QCOMPARE(said.mid(1), lines);
    // The limit holds for the source's line too. Text that fills the 80th column could make an
    // 80-column terminal wrap.
    for (const QString &line : said)
        QVERIFY2(line.size() < 80, qPrintable(line));
}

QTEST_APPLESS_MAIN(TestConsoleHeader)
#include "tst_frontconsoleheader.moc"
