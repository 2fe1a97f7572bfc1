// What the console says of a conversion, made from its facts alone: the
// progress line for a state and a width, the plain lines without a
// terminal, the header, the window's title, and the reading of FFmpeg's
// progress and of its messages' levels.

#include <QtTest>

#include "console/ConsoleHeader.h"
#include "encoder/MessageReader.h"
#include "encoder/ProgressReader.h"
#include "console/ProgressText.h"
#include "console/TerminalTitle.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    // Zero counts as known: the start row passes position 0.0 and gets "0:00", while its speed of
    // -1.0 becomes no value at all.
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

// Fills in position and speed and leaves the rest of EncoderProgress at its defaults. Whether a
// run has ended is therefore told to the text functions by their own argument, not by this value.
EncoderProgress progressAt(double position, double speed)
{
    EncoderProgress progress;
    progress.positionSeconds = known(position);
    progress.speed = known(speed);
    return progress;
}

// A command as the header reads it: no program name in front, the output path last. The expected
// header lines are drawn from it, so "-b:v 150k" here is the "150 kb/s" in the rows of
// header_data().
const std::vector<std::string> Preset3 = {
    "-n", "-i", "/v/clip.mp4", "-vcodec", "libxvid", "-vtag", "XVID", "-acodec", "libmp3lame", "-b:v", "150k",
    "-r", "30", "-s", "320x240", "-b:a", "128k", "-ar", "48000", "-fps_mode", "cfr", "/w/output.avi"};

} // namespace

// Lets a RunState travel through QVariant, which addColumn<RunState>() and QFETCH need in the
// title test. It has to stand outside any namespace and before that first use.
Q_DECLARE_METATYPE(RunState)

class TestConsoleText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each slot once for each row of the slot of the same name ending in _data. The
    // two are tied by name alone, as are QFETCH's variables and the column names, and their types
    // must match exactly.
    void progressLine_data();
    void progressLine();
    void plainLines_data();
    void plainLines();
    void header_data();
    void header();
    void headerTarget_data();
    void headerTarget();
    void title_data();
    void title();
    void titleTakenBy_data();
    void titleTakenBy();
    void progressReading_data();
    void progressReading();
    void messageLevels_data();
    void messageLevels();
};

void TestConsoleText::progressLine_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    // 25.2 of 60 s is 42 %. Of 40 cells that is 16.8, cut down to 16 marks, and the 34.8 s still
    // to convert take 17.4 s at 2.0x, shown as 0:17. The line is 79 characters long, one short of
    // the width.
    QTest::newRow("wide terminal: bar of 40")
        << 25.2 << 60.0 << 2.0 << false << 80
        << "[################------------------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    // The text after the bar takes 36 characters. With a space and two brackets that leaves 20
    // cells before the last column, and 42 % of 20 is 8.4, so 8 marks.
    QTest::newRow("60 columns: a shorter bar") << 25.2 << 60.0 << 2.0 << false << 60
                                               << "[########------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    // The 36 characters of text leave no room for brackets and a cell, so the bar goes first and
    // the text stays whole.
    QTest::newRow("40 columns: no bar") << 25.2 << 60.0 << 2.0 << false << 40 << " 42 %  0:25 of 1:00  2.0x  0:17 left";
    // What remains is 19 characters, so the 20th column stays free.
    QTest::newRow("20 columns: cut, never the last column") << 25.2 << 60.0 << 2.0 << false << 20
                                                           << " 42 %  0:25 of 1:00";
    // Without a speed there is no time left to work out, so both are missing. The bar stays at 40
    // cells although this shorter text would leave room for more.
    QTest::newRow("start: speed not yet known") << 0.0 << 60.0 << -1.0 << false << 80
                                               << "[----------------------------------------]   0 %  0:00 of 1:00";
    // 3725 of 5400 s is 68.98 %, shown as 68: a percentage is not rounded up. The longer times
    // leave 15 cells, of which 10.3 give 10 marks. A speed of 12.4 loses its decimal, where 9.6
    // further down keeps it. The remaining 1675 s take 135 s, or 2:15.
    QTest::newRow("hours, fast") << 3725.0 << 5400.0 << 12.4 << false << 60
                                 << "[##########-----]  68 %  1:02:05 of 1:30:00  12x  2:15 left";
    // The length a file states can be a little short. Position and time left are held at their
    // limits, and 100 % is kept for a run that has really finished.
    QTest::newRow("past the length, not ended: 99 %") << 61.0 << 60.0 << 1.0 << false << 40
                                                     << " 99 %  1:00 of 1:00  1.0x  0:00 left";
    // The finished flag decides, not the position: 59.9 of 60 s still becomes 100 % with a full
    // bar.
    QTest::newRow("good end: 100 %, no speed or time left")
        << 59.9 << 60.0 << 3.0 << true << 80 << "[########################################] 100 %  1:00 of 1:00";
    // With no length there is nothing to take a share of, so bar, percentage and time left all go.
    QTest::newRow("length unknown: position and speed") << 41.0 << -1.0 << 9.6 << false << 80
                                                        << "0:41 converted  9.6x";
    QTest::newRow("length unknown, ended") << 41.0 << -1.0 << 9.6 << true << 80 << "0:41 converted";
}

void TestConsoleText::progressLine()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, speed);
    QFETCH(bool, finished);
    QFETCH(int, width);
    QFETCH(QString, line);

    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the function under test.
    const std::string shown = ::progressLine(progressAt(position, speed), known(duration), finished, width);
    QCOMPARE(QString::fromStdString(shown), line);
    // Strictly less than the width, as the last column must stay empty. The size counts bytes,
    // which equals columns here because the expected lines are plain ASCII.
    QVERIFY(int(shown.size()) < width);
}

void TestConsoleText::plainLines_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("positions");  // then the good end at the last one
    QTest::addColumn<QStringList>("lines");

    // 5 s is 8 % and says nothing; 7 s is 11 % and says 10. From 13 s (21 %) to 31 s (51 %) the
    // steps 30 and 40 are passed over and just 50 is said. At 7 s the remaining 53 s take 26.5 s,
    // shown as 0:27.
    QTest::newRow("a tenth at a time, the highest passed, then 100 %")
        << 60.0 << QList<double>{5, 7, 13, 31, 58}
        << QStringList{"Converted 10 %: 0:07 of 1:00, 2.0x, 0:27 left.", "Converted 20 %: 0:13 of 1:00, 2.0x, 0:24 left.",
                       "Converted 50 %: 0:31 of 1:00, 2.0x, 0:15 left.", "Converted 90 %: 0:58 of 1:00, 2.0x, 0:01 left.",
                       "Converted 100 %: 1:00 of 1:00."};
    // 30 s is within the first minute and says nothing, 61 s begins the second. 65 s and 140 s
    // fall in minutes already told, yet the end at 140 s still gets its own line, without a speed.
    QTest::newRow("length unknown: a line a minute")
        << -1.0 << QList<double>{30, 61, 65, 130, 140}
        << QStringList{"Converted 1:01 of video, 2.0x.", "Converted 2:10 of video, 2.0x.", "Converted 2:20 of video."};
}

void TestConsoleText::plainLines()
{
    QFETCH(double, duration);
    QFETCH(QList<double>, positions);
    QFETCH(QStringList, lines);

    QStringList said;
    // The function keeps here how far it has told, so one variable has to serve all calls of a
    // run. A fresh 0 at each call would repeat a tenth or a minute: 65 s would speak again after
    // 61 s.
    int step = 0;
    for (int index = 0; index < positions.size(); ++index) {
        if (const auto line = plainProgressLine(progressAt(positions[index], 2.0), known(duration), false, step))
            said << QString::fromStdString(*line);
    }
    // The good end comes at the last position once more, now with finished set. A row therefore
    // needs at least one position.
    if (const auto line = plainProgressLine(progressAt(positions.last(), 2.0), known(duration), true, step))
        said << QString::fromStdString(*line);
    QCOMPARE(said, lines);
    // These lines go where no terminal interprets them, so neither a return to the line's start
    // nor an escape sequence may be in them.
    for (const QString &line : said)
        QVERIFY(!line.contains('\r') && !line.contains('\x1b'));
}

void TestConsoleText::header_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("facts");  // "none" for no answer from FFprobe
    QTest::addColumn<QStringList>("lines");

    const QString target = "Target: /w/output.avi";
    // 83 columns on one line; wrapped between parts, each line keeps clear of the 80th column.
    const QString rates = "        320x240 at 30 fps, Xvid video at 150 kb/s,";
    const QString sound = "        MP3 sound at 128 kb/s, 48000 Hz";
    QTest::newRow("a phone video")
        << "/v/clip.mp4" << "60 h264 1920 1080 aac stereo 2"
        << QStringList{"Source: /v/clip.mp4", "        1:00 long, 1920x1080 H.264 video, stereo AAC sound", target, rates, sound};
    QTest::newRow("FFprobe said nothing") << "/v/clip.mp4" << "none"
                                          << QStringList{"Source: /v/clip.mp4", target, rates, sound};
    // A codec without a known display name is shown by the name FFprobe gave, with its escape byte
    // spelled out as \x1B so that the terminal prints it and does not clear the screen.
    QTest::newRow("a stream of unknown length, no sound, unknown codec")
        << "/v/live.ts" << "-1 qux\x1b[2J 640 480 - - 0"
        << QStringList{"Source: /v/live.ts", "        length unknown, 640x480 qux\\x1B[2J video, no sound", target, rates, sound};
    // An empty layout falls back to the channel count, and a missing video stream is said in
    // words. The 0 0 for the size must not show up.
    QTest::newRow("sound only, channels without a layout")
        << "/v/tone.mp3" << "2.4 - 0 0 mp3 - 6"
        << QStringList{"Source: /v/tone.mp3", "        0:02 long, no picture, 6-channel MP3 sound", target, rates, sound};
    // The name holds a complete sequence for setting the window's title. Both control bytes must
    // come out as visible text, while the rest of the name stays as it is.
    QTest::newRow("a name that would drive the terminal")
        << "/v/a\x1b]0;owned\x07.mp4" << "none" << QStringList{"Source: /v/a\\x1B]0;owned\\x07.mp4", target, rates, sound};
}

void TestConsoleText::header()
{
    QFETCH(QString, source);
    QFETCH(QString, facts);
    QFETCH(QStringList, lines);

    // Stays empty for "none", which is how the header learns that there are no facts and leaves
    // out the line below "Source:".
    std::optional<SourceFacts> read;
    if (facts != "none") {
        // duration, video codec, width, height, audio codec, layout, channels; "-" for none
        const QStringList words = facts.split(' ');
        // The words are taken by position, so each row needs all seven, parted by single spaces.
        // An unknown duration goes through known(), so -1 becomes no value.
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
    QStringList said;
    for (const std::string &line : consoleHeader(source.toStdString(), read, "/w/output.avi", Preset3))
        said << QString::fromStdString(line);
    QCOMPARE(said, lines);
}

void TestConsoleText::headerTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("options");  // between the input and the output
    QTest::addColumn<QStringList>("lines");

    // With "Target: " in front this path takes 71 columns, so it fits on one line. Its spaces
    // matter too: it must reach the command as one argument.
    const QString home = "/home/alexandra/Videos/Holiday in Portugal 2026/beach-day-3.avi";
    QTest::newRow("the largest preset, a typical path")
        << home << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, Xvid video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    // Differs from the row above in the encoder alone: mpeg4 is shown as MPEG-4, two characters
    // longer than Xvid.
    QTest::newRow("the fallback encoder's longer name")
        << home << "-vcodec mpeg4 -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, MPEG-4 video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    // Without -r and -ar the frame rate and the sample rate are left out, not shown as unknown.
    QTest::newRow("short enough for one line")
        << "/w/o.avi" << "-vcodec libxvid -acodec libmp3lame -b:v 300k -s 320x240 -b:a 192k"
        << QStringList{"Target: /w/o.avi", "        320x240, Xvid video at 300 kb/s, MP3 sound at 192 kb/s"};
    // A sample rate of 48 is there for its two digits: they bring the line to exactly 79 columns,
    // the longest allowed.
    QTest::newRow("79 columns, one line")
        << "/w/o.avi" << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48"
        << QStringList{"Target: /w/o.avi",
                       "        320x240 at 30 fps, Xvid video at 300 kb/s, MP3 sound at 192 kb/s, 48 Hz"};
    // One digit more makes 80 and forces the break. It falls before the sound as a whole: "MP3
    // sound at 192 kb/s," would still have fitted on the first line, but stays together with its
    // sample rate.
    QTest::newRow("80 columns, wrapped")
        << "/w/o.avi" << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 480"
        << QStringList{"Target: /w/o.avi", "        320x240 at 30 fps, Xvid video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 480 Hz"};
    QTest::newRow("sound only") << "/w/o.avi" << "-acodec libmp3lame -b:a 192k"
                                << QStringList{"Target: /w/o.avi", "        MP3 sound at 192 kb/s"};
}

void TestConsoleText::headerTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);

    std::vector<std::string> command{"-n", "-i", "/v/clip.mp4"};
    // Splitting at spaces is right for the options alone. The target is added afterwards in one
    // piece, since its folder name has spaces.
    for (const QString &option : options.split(' '))
        command.push_back(option.toStdString());
    command.push_back(target.toStdString());
    QStringList said;
    for (const std::string &line : consoleHeader("/v/clip.mp4", std::nullopt, target.toStdString(), command))
        said << QString::fromStdString(line);
    // Without facts the source takes one line, which is dropped here. The width check below still
    // includes it.
    QCOMPARE(said.mid(1), lines);
    for (const QString &line : said)
        QVERIFY2(line.size() < 80, qPrintable(line));
}

void TestConsoleText::title_data()
{
    QTest::addColumn<RunState>("state");
    QTest::addColumn<QString>("howFar");
    QTest::addColumn<QByteArray>("sequence");

    // ESC ]0; opens the sequence that sets the title and BEL closes it. The three bytes from \xe2
    // are an en dash in UTF-8.
    QTest::newRow("converting") << RunState::Converting << "42 %"
                                << QByteArray("\x1b]0;42 % \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("length unknown") << RunState::Converting << "0:41"
                                    << QByteArray("\x1b]0;0:41 \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("done") << RunState::Done << "" << QByteArray("\x1b]0;Done \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("stopped") << RunState::Stopped << ""
                             << QByteArray("\x1b]0;Stopped \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("failed") << RunState::Failed << "" << QByteArray("\x1b]0;Failed \xe2\x80\x93 Vexor Video Converter\x07");
    // BEL ends a title, and so does ESC followed by a backslash. Both control bytes are spelled
    // out; the backslash itself is harmless without its ESC and passes unchanged.
    QTest::newRow("nothing in the title can end it") << RunState::Converting << "a\x07\x1b\\b"
                                                     << QByteArray("\x1b]0;a\\x07\\x1B\\b \xe2\x80\x93 Vexor Video Converter\x07");
}

void TestConsoleText::title()
{
    QFETCH(RunState, state);
    QFETCH(QString, howFar);
    QFETCH(QByteArray, sequence);
    QCOMPARE(QByteArray::fromStdString(titleSequence(titleText(state, howFar.toStdString()))), sequence);
}

void TestConsoleText::titleTakenBy_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("takes");

    QTest::newRow("xterm") << "xterm" << true;
    QTest::newRow("xterm-256color") << "xterm-256color" << true;
    QTest::newRow("screen under tmux") << "screen.xterm-256color" << true;
    QTest::newRow("tmux") << "tmux-256color" << true;
    QTest::newRow("rxvt-unicode") << "rxvt-unicode-256color" << true;
    QTest::newRow("st") << "st-256color" << true;
    QTest::newRow("Linux console") << "linux" << false;
    QTest::newRow("dumb") << "dumb" << false;
    QTest::newRow("vt100") << "vt100" << false;
    QTest::newRow("no TERM") << "" << false;
    // "st" is a terminal that takes a title, so comparing the first two letters would accept this
    // name as well.
    QTest::newRow("a name that only starts like one") << "stupid" << false;
}

void TestConsoleText::titleTakenBy()
{
    QFETCH(QString, term);
    QFETCH(bool, takes);
    QCOMPARE(terminalTakesTitle(term.toStdString()), takes);
}

void TestConsoleText::progressReading_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("ended");

    // The cut falls between a key and its value, so the reader has to keep the unfinished line
    // until the next piece. 40000 microseconds are 0.04 s.
    QTest::newRow("a block cut anywhere")
        << QStringList{"frame=1\nout_time_us=", "40000\nspeed=N/A\nprogress=continue\n"} << true << 0.04 << -1.0 << false;
    // The second block has no time, so 2.5 s from the first stays while the speed moves on from
    // 1.5 to 2.5. The cut falls inside the word "progress".
    QTest::newRow("two blocks: N/A keeps the time known")
        << QStringList{"out_time_us=2500000\nspeed=1.5x\nprogress=continue\nout_time_us=N/A\nspeed=2.5x\nprogr",
                       "ess=continue\n"}
        << true << 2.5 << 2.5 << false;
    // A time below zero is raised to 0, and a speed of 0 counts as unknown, since no time left can
    // be worked out from it. The lines end in \r\n, which must not spoil the values.
    QTest::newRow("below zero at the start, then the end")
        << QStringList{"out_time_us=-23000\r\nspeed=0x\r\nprogress=end\r\n"} << true << 0.0 << -1.0 << true;
    // Values count once their block's progress= line has come. Until then current() still says
    // that nothing is known.
    QTest::newRow("a block not yet complete") << QStringList{"out_time_us=40000\nspeed=3x\n"} << false << -1.0 << -1.0
                                              << false;
}

void TestConsoleText::progressReading()
{
    QFETCH(QStringList, pieces);
    QFETCH(bool, completed);
    QFETCH(double, position);
    QFETCH(double, speed);
    QFETCH(bool, ended);

    ProgressReader reader;
    bool anyCompleted = false;
    for (const QString &piece : pieces) {
        const QByteArray bytes = piece.toUtf8();
        // take() stands on the left on purpose: the other way round, || would skip it after the
        // first completed block and the later pieces would never be read.
        anyCompleted = reader.take(bytes.constData(), std::size_t(bytes.size())) || anyCompleted;
    }
    QCOMPARE(anyCompleted, completed);
    // Compared as optionals, so a -1 in the row demands that nothing is known, which a position of
    // 0 would not satisfy.
    QCOMPARE(reader.current().positionSeconds, known(position));
    QCOMPARE(reader.current().speed, known(speed));
    QCOMPARE(reader.current().ended, ended);
}

void TestConsoleText::messageLevels_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("read");  // "level|text": E, W, I or ? for unknown

    // The Duration line has no tag and takes the level of the line before it. In the third line
    // the tag follows the speaker in brackets; the tag is cut out and the speaker stays.
    QTest::newRow("a failed run")
        << QStringList{"[info] Input #0, avi, from 'n.avi':", "  Duration: 00:01:00.00",
                       "[avi @ 0x55d1] [warning] Format avi detected only with low score",
                       "[error] n.avi: Invalid data found", "[info] Conversion failed!"}
        << QStringList{"I|Input #0, avi, from 'n.avi':", "I|  Duration: 00:01:00.00",
                       "W|[avi @ 0x55d1] Format avi detected only with low score", "E|n.avi: Invalid data found",
                       "I|Conversion failed!"};
    // The error's level ends at the next tag, even one with no text after it. "[q]" is in brackets
    // but is no level, so the line is kept whole and inherits info.
    QTest::newRow("a message of several lines is tagged once")
        << QStringList{"[error] first", "[info] ", "", "[q] command received. Exiting.", ""}
        << QStringList{"E|first", "I|", "I|", "I|[q] command received. Exiting.", "I|"};
    // Any number of speakers may precede the tag, as the two here show. Fatal is read as an error
    // and debug as info.
    QTest::newRow("two speakers, fatal") << QStringList{"[out @ 0x1] [mpeg4 @ 0x2] [fatal] cannot go on", "[debug] x"}
                                         << QStringList{"E|[out @ 0x1] [mpeg4 @ 0x2] cannot go on", "I|x"};
    // Before any tag has been seen there is no level to inherit, so the level is unknown. A
    // speaker alone does not count as a tag.
    QTest::newRow("the user's own -loglevel: no tags, all shown")
        << QStringList{"Input #0", "[mp3 @ 0x1] Estimating duration"}
        << QStringList{"?|Input #0", "?|[mp3 @ 0x1] Estimating duration"};
    QTest::newRow("a tag only at the start of the message counts")
        << QStringList{"[info] Metadata:", "    title : [error] in a tag"}
        << QStringList{"I|Metadata:", "I|    title : [error] in a tag"};
}

void TestConsoleText::messageLevels()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, read);

    // Indexed by the level's number, so the letters must stay in the order of MessageLine's
    // enumerators.
    const char levels[] = {'?', 'E', 'W', 'I'};
    // One reader for the whole row, because a line without a tag depends on the lines before it.
    MessageReader reader;
    QStringList said;
    for (const QString &line : lines) {
        const MessageLine message = reader.read(line.toStdString());
        said << QString(levels[message.level]) + "|" + QString::fromStdString(message.text);
        // Info alone is held back. An unknown level is shown, or a run without tags would hide its
        // errors.
        QCOMPARE(shownAsItComes(message), message.level != MessageLine::Info);
    }
    QCOMPARE(said, read);
}

QTEST_APPLESS_MAIN(TestConsoleText)
#include "tst_frontconsoletext.moc"
