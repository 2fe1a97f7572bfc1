// What the console says of a conversion, made from its facts alone: the
// progress line for a state and a width, the plain lines without a
// terminal, the header, the window's title, the reading of FFmpeg's
// progress and of its messages' levels, and what the console's view makes
// of a run's messages and progress.

#include <QtTest>

#include <QTemporaryFile>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "console/ConsoleHeader.h"
#include "console/ConsoleView.h"
#include "console/ProgressText.h"
#include "console/TerminalTitle.h"
#include "encoder/EncoderReport.h"
#include "encoder/MessageReader.h"
#include "encoder/ProgressReader.h"
#include "options/PictureRate.h"

namespace {

// A negative number stands for "not known".
std::optional<double> known(double value)
{
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

EncoderProgress progressAt(double position, double speed)
{
    EncoderProgress progress;
    progress.positionSeconds = known(position);
    progress.speed = known(speed);
    return progress;
}

const std::vector<std::string> Preset3 = {
    "-n", "-i", "/v/clip.mp4", "-vcodec", "libxvid", "-vtag", "XVID", "-acodec", "libmp3lame", "-b:v", "150k",
    "-r", "30", "-s", "320x240", "-b:a", "128k", "-ar", "48000", "-fps_mode", "cfr", "/w/output.avi"};

// What run writes to standard error, which is meanwhile a terminal 100
// columns wide that takes no title (TERM=dumb), or a file: output that is
// not a terminal. A terminal's lines are what it shows in the end: of a
// line written over in place (\r), its last text.
QByteArray errorOutputOf(const std::function<void()> &run, bool terminal)
{
    QTemporaryFile file;
    int master = -1;
    int target = -1;
    if (terminal) {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 24;
        if (openpty(&master, &target, nullptr, nullptr, &size) != 0)
            return "(no terminal for standard error)";
        fcntl(master, F_SETFL, O_NONBLOCK);
    } else {
        if (!file.open())
            return "(no file for standard error)";
        target = file.handle();
    }
    const QByteArray term = qgetenv("TERM");
    qputenv("TERM", "dumb");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(target, STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    qputenv("TERM", term);
    if (!terminal) {
        file.seek(0);
        return file.readAll();
    }
    // All of it is there to read: it is small, and the terminal stays open
    // until it is read.
    QByteArray written;
    char buffer[4096];
    for (ssize_t count; (count = read(master, buffer, sizeof(buffer))) > 0;)
        written.append(buffer, int(count));
    close(target);
    close(master);
    QByteArrayList lines = written.replace("\r\n", "\n").split('\n');
    for (QByteArray &line : lines)
        line = line.mid(line.lastIndexOf('\r') + 1).trimmed();
    return lines.join('\n');
}

} // namespace

Q_DECLARE_METATYPE(RunState)

class TestConsoleText : public QObject
{
    Q_OBJECT

private slots:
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
    void pictureRate_data();
    void pictureRate();
    void messageLevels_data();
    void messageLevels();
    void viewOfARun_data();
    void viewOfARun();
};

void TestConsoleText::progressLine_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    QTest::newRow("wide terminal: bar of 40")
        << 25.2 << 60.0 << 2.0 << false << 80
        << "[################------------------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    QTest::newRow("60 columns: a shorter bar") << 25.2 << 60.0 << 2.0 << false << 60
                                               << "[########------------]  42 %  0:25 of 1:00  2.0x  0:17 left";
    QTest::newRow("40 columns: no bar") << 25.2 << 60.0 << 2.0 << false << 40 << " 42 %  0:25 of 1:00  2.0x  0:17 left";
    QTest::newRow("20 columns: cut, never the last column") << 25.2 << 60.0 << 2.0 << false << 20
                                                           << " 42 %  0:25 of 1:00";
    QTest::newRow("start: speed not yet known") << 0.0 << 60.0 << -1.0 << false << 80
                                               << "[----------------------------------------]   0 %  0:00 of 1:00";
    QTest::newRow("hours, fast") << 3725.0 << 5400.0 << 12.4 << false << 60
                                 << "[##########-----]  68 %  1:02:05 of 1:30:00  12x  2:15 left";
    QTest::newRow("past the length, not ended: 99 %") << 61.0 << 60.0 << 1.0 << false << 40
                                                     << " 99 %  1:00 of 1:00  1.0x  0:00 left";
    QTest::newRow("good end: 100 %, no speed or time left")
        << 59.9 << 60.0 << 3.0 << true << 80 << "[########################################] 100 %  1:00 of 1:00";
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

    const std::string shown = ::progressLine(progressAt(position, speed), known(duration), finished, width);
    QCOMPARE(QString::fromStdString(shown), line);
    QVERIFY(int(shown.size()) < width);
}

void TestConsoleText::plainLines_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("positions");  // then the good end at the last one
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("a tenth at a time, the highest passed, then 100 %")
        << 60.0 << QList<double>{5, 7, 13, 31, 58}
        << QStringList{"Converted 10 %: 0:07 of 1:00, 2.0x, 0:27 left.", "Converted 20 %: 0:13 of 1:00, 2.0x, 0:24 left.",
                       "Converted 50 %: 0:31 of 1:00, 2.0x, 0:15 left.", "Converted 90 %: 0:58 of 1:00, 2.0x, 0:01 left.",
                       "Converted 100 %: 1:00 of 1:00."};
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
    int step = 0;
    for (int index = 0; index < positions.size(); ++index) {
        if (const auto line = plainProgressLine(progressAt(positions[index], 2.0), known(duration), false, step))
            said << QString::fromStdString(*line);
    }
    if (const auto line = plainProgressLine(progressAt(positions.last(), 2.0), known(duration), true, step))
        said << QString::fromStdString(*line);
    QCOMPARE(said, lines);
    for (const QString &line : said)
        QVERIFY(!line.contains('\r') && !line.contains('\x1b'));
}

void TestConsoleText::header_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("facts");  // "none" for no answer from FFprobe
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
        << "/v/clip.mp4" << "60 h264 1920 1080 aac stereo 2"
        << preset3 << QStringList{"Source: /v/clip.mp4", "        1:00 long, 1920x1080 H.264 video, stereo AAC sound", target, rates, sound};
    QTest::newRow("FFprobe said nothing") << "/v/clip.mp4" << "none"
                                          << preset3 << QStringList{"Source: /v/clip.mp4", target, rates, sound};
    QTest::newRow("a stream of unknown length, no sound, unknown codec")
        << "/v/live.ts" << "-1 qux\x1b[2J 640 480 - - 0"
        << preset3 << QStringList{"Source: /v/live.ts", "        length unknown, 640x480 qux\\x1B[2J video, no sound", target, rates, sound};
    QTest::newRow("sound only, channels without a layout")
        << "/v/tone.mp3" << "2.4 - 0 0 mp3 - 6"
        << preset3 << QStringList{"Source: /v/tone.mp3", "        0:02 long, no picture, 6-channel MP3 sound", target, rates, sound};
    QTest::newRow("a name that would drive the terminal")
        << "/v/a\x1b]0;owned\x07.mp4" << "none" << preset3 << QStringList{"Source: /v/a\\x1B]0;owned\\x07.mp4", target, rates, sound};
    // The values are read by the options' table, as FFmpeg reads them: a
    // value that looks like an option the header asks for is a value.
    QTest::newRow("an input named like the rate option")
        << "-r" << "none" << QStringList{"-n", "-i", "-r", "-vcodec", "libxvid", "-b:v", "150k", "/w/output.avi"}
        << QStringList{"Source: -r", target, "        Xvid video at 150 kb/s"};
    QTest::newRow("a time that looks like the size option, after the size")
        << "/v/clip.mp4" << "none"
        << QStringList{"-i", "/v/clip.mp4", "-s", "320x240", "-t", "-s", "-r", "30", "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        320x240 at 30 fps"};
    QTest::newRow("a title that looks like the sound rate option")
        << "/v/clip.mp4" << "none"
        << QStringList{"-i", "/v/clip.mp4", "-metadata", "-b:a", "-acodec", "libmp3lame", "-ar", "48000",
                       "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        MP3 sound, 48000 Hz"};
    QTest::newRow("a filter that looks like the codec option")
        << "/v/clip.mp4" << "none"
        << QStringList{"-i", "/v/clip.mp4", "-vcodec", "libxvid", "-vf", "-c:v", "-r", "30", "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        at 30 fps, Xvid video"};
    QTest::newRow("the later of the codec's names counts")
        << "/v/clip.mp4" << "none"
        << QStringList{"-i", "/v/clip.mp4", "-c:v", "h264", "-vcodec", "libxvid", "/w/output.avi"}
        << QStringList{"Source: /v/clip.mp4", target, "        Xvid video"};
}

void TestConsoleText::header()
{
    QFETCH(QString, source);
    QFETCH(QString, facts);
    QFETCH(QStringList, command);
    QFETCH(QStringList, lines);

    std::optional<SourceFacts> read;
    if (facts != "none") {
        // duration, video codec, width, height, audio codec, layout, channels; "-" for none
        const QStringList words = facts.split(' ');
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
    QStringList said;
    for (const std::string &line : consoleHeader(source.toStdString(), read, "/w/output.avi", arguments))
        said << QString::fromStdString(line);
    QCOMPARE(said, lines);
}

void TestConsoleText::headerTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("options");  // between the input and the output
    QTest::addColumn<QStringList>("lines");

    const QString home = "/home/alexandra/Videos/Holiday in Portugal 2026/beach-day-3.avi";
    QTest::newRow("the largest preset, a typical path")
        << home << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, Xvid video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    QTest::newRow("the fallback encoder's longer name")
        << home << "-vcodec mpeg4 -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000"
        << QStringList{"Target: " + home, "        320x240 at 30 fps, MPEG-4 video at 300 kb/s,",
                       "        MP3 sound at 192 kb/s, 48000 Hz"};
    QTest::newRow("short enough for one line")
        << "/w/o.avi" << "-vcodec libxvid -acodec libmp3lame -b:v 300k -s 320x240 -b:a 192k"
        << QStringList{"Target: /w/o.avi", "        320x240, Xvid video at 300 kb/s, MP3 sound at 192 kb/s"};
    QTest::newRow("79 columns, one line")
        << "/w/o.avi" << "-vcodec libxvid -acodec libmp3lame -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48"
        << QStringList{"Target: /w/o.avi",
                       "        320x240 at 30 fps, Xvid video at 300 kb/s, MP3 sound at 192 kb/s, 48 Hz"};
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
    for (const QString &option : options.split(' '))
        command.push_back(option.toStdString());
    command.push_back(target.toStdString());
    QStringList said;
    for (const std::string &line : consoleHeader("/v/clip.mp4", std::nullopt, target.toStdString(), command))
        said << QString::fromStdString(line);
    QCOMPARE(said.mid(1), lines);
    for (const QString &line : said)
        QVERIFY2(line.size() < 80, qPrintable(line));
}

void TestConsoleText::title_data()
{
    QTest::addColumn<RunState>("state");
    QTest::addColumn<QString>("howFar");
    QTest::addColumn<QByteArray>("sequence");

    QTest::newRow("converting") << RunState::Converting << "42 %"
                                << QByteArray("\x1b]0;42 % \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("length unknown") << RunState::Converting << "0:41"
                                    << QByteArray("\x1b]0;0:41 \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("done") << RunState::Done << "" << QByteArray("\x1b]0;Done \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("stopped") << RunState::Stopped << ""
                             << QByteArray("\x1b]0;Stopped \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("failed") << RunState::Failed << "" << QByteArray("\x1b]0;Failed \xe2\x80\x93 Vexor Video Converter\x07");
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
    // The launcher's terminals (core/Terminals_unix.cpp) that do not call
    // themselves xterm or rxvt.
    QTest::newRow("kitty") << "xterm-kitty" << true;
    QTest::newRow("foot") << "foot" << true;
    QTest::newRow("foot, its own extra") << "foot-extra" << true;
    QTest::newRow("alacritty") << "alacritty" << true;
    QTest::newRow("Linux console") << "linux" << false;
    QTest::newRow("dumb") << "dumb" << false;
    QTest::newRow("vt100") << "vt100" << false;
    QTest::newRow("no TERM") << "" << false;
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
    QTest::addColumn<double>("rate");  // the output's frames per second; -1: not known
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("ended");

    QTest::newRow("a block cut anywhere")
        << -1.0 << QStringList{"frame=1\nout_time_us=", "40000\nspeed=N/A\nprogress=continue\n"}
        << true << 0.04 << -1.0 << false;
    QTest::newRow("two blocks: N/A keeps the time known")
        << -1.0
        << QStringList{"out_time_us=2500000\nspeed=1.5x\nprogress=continue\n"
                       "out_time_us=N/A\nspeed=2.5x\nprogr",
                       "ess=continue\n"}
        << true << 2.5 << 2.5 << false;
    QTest::newRow("below zero at the start, then the end")
        << -1.0 << QStringList{"out_time_us=-23000\r\nspeed=0x\r\nprogress=end\r\n"} << true << 0.0
        << -1.0 << true;
    QTest::newRow("a block not yet complete")
        << -1.0 << QStringList{"out_time_us=40000\nspeed=3x\n"} << false << -1.0 << -1.0 << false;
    // The picture's frames at the output's rate; the speed in proportion.
    QTest::newRow("picture behind the sound: the picture's")
        << 30.0
        << QStringList{"frame=15\nfps=0.0\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 0.5 << 0.5 << false;
    QTest::newRow("picture ahead of the sound: the picture's")
        << 30.0 << QStringList{"frame=90\nout_time_us=2000000\nspeed=1.5x\nprogress=continue\n"}
        << true << 3.0 << 2.25 << false;
    QTest::newRow("a fraction of a rate")
        << 30000.0 / 1001
        << QStringList{"frame=300\nout_time_us=10010000\nspeed=1x\nprogress=continue\n"}
        << true << 10.01 << 1.0 << false;
    QTest::newRow("the last block after a stop")
        << 30.0
        << QStringList{"frame=31\nout_time_us=1488000\nspeed=0.9x\nprogress=continue\n",
                       "frame=45\nout_time_us=2112000\nspeed=0.99x\nprogress=end\n"}
        << true << 1.5 << 0.99 * 1.5 / 2.112 << true;
    QTest::newRow("no picture yet: no speed to tell")
        << 30.0 << QStringList{"frame=0\nout_time_us=504000\nspeed=0.8x\nprogress=continue\n"}
        << true << 0.0 << -1.0 << false;
    QTest::newRow("frame N/A keeps the frames known, speed the newest")
        << 30.0
        << QStringList{"frame=30\nout_time_us=1500000\nspeed=1x\nprogress=continue\n",
                       "frame=N/A\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 1.0 << 1.0 << false;
    QTest::newRow("out_time N/A: the picture's position, no speed")
        << 30.0 << QStringList{"frame=30\nout_time_us=N/A\nspeed=N/A\nprogress=continue\n"} << true
        << 1.0 << -1.0 << false;
    QTest::newRow("sound only, no frame=: the output's time")
        << 30.0 << QStringList{"out_time_us=2500000\nspeed=1.2x\nprogress=continue\n"} << true
        << 2.5 << 1.2 << false;
    QTest::newRow("rate not known: the output's time")
        << -1.0 << QStringList{"frame=15\nout_time_us=2000000\nspeed=2x\nprogress=continue\n"}
        << true << 2.0 << 2.0 << false;
}

void TestConsoleText::progressReading()
{
    QFETCH(double, rate);
    QFETCH(QStringList, pieces);
    QFETCH(bool, completed);
    QFETCH(double, position);
    QFETCH(double, speed);
    QFETCH(bool, ended);

    ProgressReader reader(known(rate));
    bool anyCompleted = false;
    for (const QString &piece : pieces) {
        const QByteArray bytes = piece.toUtf8();
        anyCompleted = reader.take(bytes.constData(), std::size_t(bytes.size())) || anyCompleted;
    }
    QCOMPARE(anyCompleted, completed);
    QCOMPARE(reader.current().positionSeconds.has_value(), position >= 0);
    if (position >= 0)
        QCOMPARE(*reader.current().positionSeconds, position);
    QCOMPARE(reader.current().speed.has_value(), speed >= 0);
    if (speed >= 0)
        QCOMPARE(*reader.current().speed, speed);
    QCOMPARE(reader.current().ended, ended);
}

void TestConsoleText::pictureRate_data()
{
    QTest::addColumn<QString>("command");  // the arguments FFmpeg is run with
    QTest::addColumn<double>("rate");      // -1: none

    QTest::newRow("the program's preset")
        << "-n -i /v/clip.mp4 -vcodec libxvid -r 30 -s 320x240 -fps_mode cfr o.avi" << 30.0;
    QTest::newRow("a fraction") << "-i a.mp4 -r 30000/1001 o.avi" << 30000.0 / 1001;
    QTest::newRow("a decimal, for the picture alone") << "-i a.mp4 -r:v 12.5 o.avi" << 12.5;
    QTest::newRow("a name") << "-i a.mp4 -r pal o.avi" << 25.0;
    QTest::newRow("the last one counts") << "-i a.mp4 -r 25 -r 30 o.avi" << 30.0;
    QTest::newRow("no rate asked") << "-i a.mp4 -vcodec mpeg4 o.avi" << -1.0;
    QTest::newRow("the input's rate only") << "-r 10 -i a.mp4 -vcodec mpeg4 o.avi" << -1.0;
    QTest::newRow("no picture") << "-i a.mp4 -vn -r 30 o.avi" << -1.0;
    QTest::newRow("not a rate") << "-i a.mp4 -r fast o.avi" << -1.0;
    QTest::newRow("nothing per second") << "-i a.mp4 -r 0 o.avi" << -1.0;
    QTest::newRow("-r is the output's name") << "-i a.mp4 -r" << -1.0;
}

void TestConsoleText::pictureRate()
{
    QFETCH(QString, command);
    QFETCH(double, rate);

    std::vector<std::string> arguments;
    for (const QString &argument : command.split(' '))
        arguments.push_back(argument.toStdString());
    const std::optional<double> read = pictureRateOf(arguments);
    QCOMPARE(read.has_value(), rate > 0);
    if (rate > 0)
        QCOMPARE(*read, rate);
}

void TestConsoleText::messageLevels_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("read");  // "level|text": E, W, I or ? for unknown

    QTest::newRow("a failed run")
        << QStringList{"[info] Input #0, avi, from 'n.avi':", "  Duration: 00:01:00.00",
                       "[avi @ 0x55d1] [warning] Format avi detected only with low score",
                       "[error] n.avi: Invalid data found", "[info] Conversion failed!"}
        << QStringList{"I|Input #0, avi, from 'n.avi':", "I|  Duration: 00:01:00.00",
                       "W|[avi @ 0x55d1] Format avi detected only with low score", "E|n.avi: Invalid data found",
                       "I|Conversion failed!"};
    QTest::newRow("a message of several lines is tagged once")
        << QStringList{"[error] first", "[info] ", "", "[q] command received. Exiting.", ""}
        << QStringList{"E|first", "I|", "I|", "I|[q] command received. Exiting.", "I|"};
    QTest::newRow("two speakers, fatal") << QStringList{"[out @ 0x1] [mpeg4 @ 0x2] [fatal] cannot go on", "[debug] x"}
                                         << QStringList{"E|[out @ 0x1] [mpeg4 @ 0x2] cannot go on", "I|x"};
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

    const char levels[] = {'?', 'E', 'W', 'I'};
    MessageReader reader;
    QStringList said;
    for (const QString &line : lines) {
        const MessageLine message = reader.read(line.toStdString());
        said << QString(levels[message.level]) + "|" + QString::fromStdString(message.text);
        QCOMPARE(shownAsItComes(message), message.level != MessageLine::Info);
    }
    QCOMPARE(said, read);
}

void TestConsoleText::viewOfARun_data()
{
    QTest::addColumn<bool>("terminal");        // standard error is a terminal
    QTest::addColumn<bool>("conversion");      // the command writes a file
    QTest::addColumn<double>("duration");      // the source's; -1: not known
    QTest::addColumn<double>("rate");          // the picture's frames per second; -1: not known
    QTest::addColumn<QByteArray>("progress");  // FFmpeg's -progress output
    QTest::addColumn<QByteArray>("messages");  // FFmpeg's standard error
    QTest::addColumn<QString>("ending");       // done, failed or stopped
    QTest::addColumn<QString>("options");      // what the view adds to FFmpeg's command
    QTest::addColumn<QStringList>("lines");    // what the console shows

    const QString note =
        "Only FFmpeg's warnings and errors are shown; set VEXOR_FULL_REPORT=1 for its full report.";
    const QString ownOptions = "-nostats -loglevel level+info -progress pipe:9";
    const QByteArray sixLines =
        "[info] one\n[info] two\n[info] three\n[info] four\n[info] five\n[info] six\n";
    const QByteArray stopped = "frame=30\nout_time_us=1600000\nspeed=1x\nprogress=continue\n"
                               "frame=45\nout_time_us=2112000\nspeed=0.99x\nprogress=end\n";
    const auto bar = [](int filled) {
        return "[" + QString(filled, '#') + QString(40 - filled, '-') + "] ";
    };
    QTest::newRow("a conversion: its warnings, a line a tenth of the picture converted")
        << false << true << 20.0 << 30.0
        << QByteArray("frame=60\nout_time_us=3000000\nspeed=1.5x\nprogress=continue\n")
        << QByteArray("[info] Input #0, mov\n[warning] Past duration too large\n[info] Output #0\n")
        << "done" << ownOptions
        << QStringList{note, "Converted 10 %: 0:02 of 0:20, 1.0x, 0:18 left.",
                       "Past duration too large", "Converted 100 %: 0:20 of 0:20."};
    QTest::newRow("a failure none of whose errors was shown: FFmpeg's last lines")
        << false << true << 20.0 << 30.0 << QByteArray() << sixLines << "failed" << ownOptions
        << QStringList{note, "three", "four", "five", "six"};
    QTest::newRow("a failure whose error was shown: that error alone")
        << false << true << 20.0 << 30.0 << QByteArray()
        << QByteArray("[info] one\n[error] bad.avi: Invalid data\n[info] two\n") << "failed"
        << ownOptions << QStringList{note, "bad.avi: Invalid data"};
    QTest::newRow("a good end: none of FFmpeg's lines")
        << false << true << 20.0 << 30.0 << QByteArray() << sixLines << "done" << ownOptions
        << QStringList{note, "Converted 100 %: 0:20 of 0:20."};
    // ffmpeg -version, -i alone: FFmpeg's report is all there is to see.
    QTest::newRow("no conversion: FFmpeg's lines as they are")
        << false << false << -1.0 << -1.0 << QByteArray()
        << QByteArray("ffmpeg version 5.1\n[info] built with gcc\n") << "done"
        << "" << QStringList{"ffmpeg version 5.1", "[info] built with gcc"};
    QTest::newRow("no conversion, failed: FFmpeg's lines as they are, no more")
        << false << false << 20.0 << -1.0 << QByteArray() << sixLines << "failed"
        << "" << QString::fromLatin1(sixLines).trimmed().split('\n');
    // The last block tells what the output holds once FFmpeg has stopped.
    QTest::newRow("in a terminal, stopped: the line ends at FFmpeg's last block")
        << true << true << 20.0 << 30.0 << stopped << QByteArray() << "stopped" << ownOptions
        << QStringList{note, bar(2) + "  7 %  0:02 of 0:20  0.7x  0:26 left", ""};
    QTest::newRow("in a terminal, a good end: 100 %")
        << true << true << 20.0 << 30.0 << stopped << QByteArray() << "done" << ownOptions
        << QStringList{note, bar(40) + "100 %  0:20 of 0:20", ""};
    QTest::newRow("in a terminal, a warning: above the progress line")
        << true << true << 20.0 << 30.0
        << QByteArray(stopped).replace("progress=end", "progress=continue")
        << QByteArray("[warning] Past duration too large\n") << "failed" << ownOptions
        << QStringList{note, "Past duration too large",
                       bar(2) + "  7 %  0:02 of 0:20  0.7x  0:26 left", ""};
}

// The view as the front runs it: the run starts, FFmpeg writes its progress
// and its messages, ends, and the view concludes.
void TestConsoleText::viewOfARun()
{
    QFETCH(bool, terminal);
    QFETCH(bool, conversion);
    QFETCH(double, duration);
    QFETCH(double, rate);
    QFETCH(QByteArray, progress);
    QFETCH(QByteArray, messages);
    QFETCH(QString, ending);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);

    qunsetenv(FullReportVariable);
    QStringList added;
    const auto run = [&] {
        ConsoleView view(conversion, known(duration), false, known(rate));
        for (const std::string &option : view.encoderOptions("pipe:9"))
            added << QString::fromStdString(option);
        view.runStarting();
        // A line at a time, as the blocks come on the way.
        for (const QByteArray &line : progress.split('\n')) {
            const QByteArray piece = line + '\n';
            view.takeProgress(piece.constData(), std::size_t(piece.size()));
        }
        // FFmpeg's messages reach the view as the run's report cuts them.
        EncoderReport report;
        const EncoderReport::LineSink shown = [&view](const std::string &line,
                                                      const MessageLine &message, char end) {
            view.takeMessage(line, message, end);
        };
        report.take(messages.constData(), std::size_t(messages.size()), shown);
        report.finish(shown);
        view.runEnded(ending == "done");
        view.conclude(ending == "done"      ? RunState::Done
                      : ending == "stopped" ? RunState::Stopped
                                            : RunState::Failed);
    };
    const QByteArray written = errorOutputOf(run, terminal);
    QCOMPARE(added.join(' '), options);
    if (!terminal)
        QVERIFY2(written.endsWith('\n') && !written.contains('\r'), written.constData());
    QCOMPARE(QString::fromUtf8(written).chopped(terminal ? 0 : 1).split('\n'), lines);
}

QTEST_APPLESS_MAIN(TestConsoleText)
#include "tst_frontconsoletext.moc"
