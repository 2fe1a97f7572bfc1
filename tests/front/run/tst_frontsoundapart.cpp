// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion in two FFmpegs, its sound encoded apart: which commands are
// split and how, and when the sound's FFmpeg has failed by itself.
#include <QtTest>

#include "encoder/SoundEnding.h"
#include "run/RunOutcome.h"
#include "run/SoundApart.h"

namespace {

// Checks how one FFmpeg command becomes two: soundApart() gives a sound command that writes MP3 to
// pipe:1 and a picture command that reads it back from /proc/self/fd/9, or no value when the run
// has to stay whole. soundProblemOf() then turns the way the sound's process ended into a message,
// empty where nothing went wrong. The last test follows such a message through factsOfRun() and
// endingOf() to the line shown. words() cuts the commands at spaces and knows no quoting, so an
// argument in these tables cannot contain a space.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts);
}

std::vector<std::string> fromQt(const QStringList &list)
{
    std::vector<std::string> result;
    for (const QString &word : list)
        result.push_back(word.toStdString());
    return result;
}

QStringList toQt(const std::vector<std::string> &list)
{
    QStringList result;
    for (const std::string &word : list)
        result << QString::fromStdString(word);
    return result;
}

// The front's command for preset 3, as it runs it.
constexpr const char *Preset =
    "-y -i /proc/self/fd/3 -vcodec libxvid -vtag XVID -acodec libmp3lame -b:v 150k -r 30 "
    "-s 320x240 -b:a 128k -ar 48000 -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr "
    "-vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled -f avi /proc/self/fd/4";

}  // namespace

class TestFrontSoundApart : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void soundProblem_data();
    void soundProblem();
    void soundFailureIsNoFinishedRun();
};

void TestFrontSoundApart::split_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("videoStreams");
    // A source without sound leaves nothing to encode apart, whatever the command says.
    QTest::addColumn<bool>("hasAudio");
    QTest::addColumn<QStringList>("sound");    // empty: the run stays whole
    QTest::addColumn<QStringList>("picture");

    // -acodec, -b:a and -ar move to the sound's command, while -flags, which names no stream type,
    // goes to both. The picture's command takes the pipe as input 1, hence -map 1:a:0 and -c:a
    // copy. It needs -f mp3 before that input because the path has no extension.
    QTest::newRow("a preset") << words(Preset) << 1 << true
        << words("-y -nostdin -i /proc/self/fd/3 -vn -sn -dn -acodec libmp3lame -b:a 128k -ar 48000 "
                 "-flags +mv4+aic -hide_banner -loglevel error -f mp3 pipe:1")
        << words("-y -i /proc/self/fd/3 -f mp3 -i /proc/self/fd/9 -map 0:v:0 -map 1:a:0 -c:a copy "
                 "-vcodec libxvid -vtag XVID -b:v 150k -r 30 -s 320x240 -g 300 -trellis 1 "
                 "-flags +mv4+aic -threads:v 4 -fps_mode cfr -vf setpts=PTS+1105/48000/TB "
                 "-avoid_negative_ts disabled -f avi /proc/self/fd/4");
    // A mixdown and the user's quiet settings: the sound's filter goes with
    // it, -nostdin is not said twice.
    QTest::newRow("mixdown, -nostdin, -loglevel")
        << words("-n -nostdin -loglevel warning -i in.mkv -acodec libmp3lame -ac 2 -af pan=stereo|c0=c0|c1=c1 "
                 "-vcodec libxvid out.avi") << 1 << true
        << words("-n -nostdin -loglevel warning -i in.mkv -vn -sn -dn -acodec libmp3lame -ac 2 "
                 "-af pan=stereo|c0=c0|c1=c1 -hide_banner -loglevel error -f mp3 pipe:1")
        << words("-n -nostdin -loglevel warning -i in.mkv -f mp3 -i /proc/self/fd/9 -map 0:v:0 -map 1:a:0 "
                 "-c:a copy -vcodec libxvid out.avi");
    // What keeps the run whole.
    QTest::newRow("no sound in the source") << words(Preset) << 1 << false << QStringList() << QStringList();
    // The picture's command maps 0:v:0, the first video stream, while FFmpeg left to itself may
    // pick another one.
    QTest::newRow("a cover picture as a second video stream") << words(Preset) << 2 << true
        << QStringList() << QStringList();
    // The sound crosses the pipe as MP3, so a command that asks for AAC cannot be split this way.
    QTest::newRow("another sound encoder")
        << words("-i in.mp4 -acodec aac -vcodec libxvid out.avi") << 1 << true << QStringList() << QStringList();
    // With no -acodec, nothing in the command says that the sound will be MP3.
    QTest::newRow("the encoder left to FFmpeg")
        << words("-i in.mp4 -vcodec libxvid out.avi") << 1 << true << QStringList() << QStringList();
    // A -t after the input limits the output, and it would have to hold for both commands; the run
    // stays whole instead.
    QTest::newRow("a cut") << words("-i in.mp4 -acodec libmp3lame -t 10 out.avi") << 1 << true
        << QStringList() << QStringList();
    // The user's mapping would clash with the two -map options that the picture's command gets.
    QTest::newRow("the user's own -map") << words("-i in.mp4 -acodec libmp3lame -map 0 out.avi") << 1 << true
        << QStringList() << QStringList();
    // -an wins over the encoder named before it: there is no sound to encode.
    QTest::newRow("no sound asked") << words("-i in.mp4 -acodec libmp3lame -an out.avi") << 1 << true
        << QStringList() << QStringList();
    // The pipe is mapped as input 1, a number that logo.png already has here.
    QTest::newRow("a second input")
        << words("-i in.mp4 -i logo.png -acodec libmp3lame out.avi") << 1 << true << QStringList() << QStringList();
    // -readrate stands before -i and is copied to both commands, so both read the source at the
    // same pace. The added -nostdin goes right before -i.
    QTest::newRow("read at a pace") << words("-readrate 4 -i in.mp4 -acodec libmp3lame out.avi") << 1 << true
        << words("-readrate 4 -nostdin -i in.mp4 -vn -sn -dn -acodec libmp3lame -hide_banner -loglevel error "
                 "-f mp3 pipe:1")
        << words("-readrate 4 -i in.mp4 -f mp3 -i /proc/self/fd/9 -map 0:v:0 -map 1:a:0 -c:a copy out.avi");
    // Unlike -readrate, -ss before the input is not carried over: it keeps the run whole.
    QTest::newRow("a cut before the input") << words("-ss 5 -i in.mp4 -acodec libmp3lame out.avi") << 1 << true
        << QStringList() << QStringList();
    // The last word, libmp3lame, belongs to -acodec, so it must not be taken for the output file.
    QTest::newRow("an option's value where the file should be")
        << words("-i in.mp4 -acodec libmp3lame") << 1 << true << QStringList() << QStringList();
    // clang-format on
}

void TestFrontSoundApart::split()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, videoStreams);
    QFETCH(bool, hasAudio);
    QFETCH(QStringList, sound);
    QFETCH(QStringList, picture);

    SourceFacts facts;
    // Derived from the count so that the two facts agree; the rows use 1 or 2, so a source without
    // video is not covered here.
    facts.hasVideo = videoStreams > 0;
    facts.videoStreams = videoStreams;
    facts.hasAudio = hasAudio;
    const std::optional<SoundApartRun> run =
        soundApart(fromQt(arguments), &facts, "/proc/self/fd/9");
    // An empty sound column stands for no split, so a value is expected exactly when that column
    // has words.
    QCOMPARE(run.has_value(), !sound.isEmpty());
    // A failed QCOMPARE leaves the function, so from here on the value is present just in the rows
    // that expect it.
    if (run) {
        QCOMPARE(toQt(run->sound), sound);
        QCOMPARE(toQt(run->picture), picture);
    }
    // Without the source's facts, or a pipe to read, nothing is split.
    QVERIFY(!soundApart(fromQt(arguments), nullptr, "/proc/self/fd/9"));
    // These two checks run for the rows that can be split as well, where the missing facts or the
    // empty path are the sole reason to refuse.
    QVERIFY(!soundApart(fromQt(arguments), &facts, ""));
}

void TestFrontSoundApart::soundProblem_data()
{
    // clang-format off
    QTest::addColumn<bool>("exited");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("endedByFront");
    QTest::addColumn<bool>("pipeClosed");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("problem");

    QTest::newRow("finished") << true << 0 << false << false << "" << "";
    // Signal 9 would read as a crash, but the front sent it itself, so no problem is reported.
    QTest::newRow("ended by the front after the picture") << false << 9 << true << false << "" << "";
    // Signal 13 is SIGPIPE: the sound's FFmpeg wrote to a pipe that nobody read any more. That
    // follows from the picture's end and is no fault of the sound.
    QTest::newRow("the picture stopped reading") << false << 13 << false << true << "" << "";
    // FFmpeg's last line goes in brackets before the full stop; in the next row it is empty, and
    // the brackets go with it.
    QTest::newRow("an error") << true << 1 << false << false << "Error while decoding stream #0:1"
        << "FFmpeg exited with status 1 (Error while decoding stream #0:1).";
    QTest::newRow("an error, nothing said") << true << 1 << false << false << "" << "FFmpeg exited with status 1.";
    // A signal with neither flag set is a real failure and is named by its number.
    QTest::newRow("a crash") << false << 11 << false << false << "" << "FFmpeg was ended by signal 11.";
    // clang-format on
}

void TestFrontSoundApart::soundProblem()
{
    SoundEnding ending;
    QFETCH(bool, exited);
    QFETCH(int, status);
    QFETCH(bool, endedByFront);
    QFETCH(bool, pipeClosed);
    QFETCH(QString, lastLine);
    QFETCH(QString, problem);
    ending.exited = exited;
    ending.status = status;
    ending.endedByFront = endedByFront;
    ending.pipeClosed = pipeClosed;
    ending.lastLine = lastLine.toStdString();
    QCOMPARE(QString::fromStdString(soundProblemOf(ending)), problem);
}

// The picture's FFmpeg ended with 0, but the sound's failed: the file's sound
// stops short, and nothing of it is kept.
void TestFrontSoundApart::soundFailureIsNoFinishedRun()
{
    RunResult result;
    result.ending = RunResult::Exited;
    // The ending says Exited, so this flag alone has to keep succeeded() from being true.
    result.soundFailed = true;
    result.soundProblem = "FFmpeg was ended by signal 11.";
    QVERIFY(!result.succeeded());
    const RunFacts facts = factsOfRun(result);
    // Compared as int because RunStop is not declared as a metatype in this test, and a mismatch
    // then prints both numbers.
    QCOMPARE(int(facts.stop), int(RunStop::Failed));
    QCOMPARE(QString::fromStdString(facts.soundProblem), QString("FFmpeg was ended by signal 11."));
    // The facts already say Failed, so a default Placement is enough to get the line and the exit
    // status.
    const Ending ending = endingOf(facts, Placement{});
    QCOMPARE(QString::fromStdString(ending.line),
             QString("Failed: the sound could not be encoded: FFmpeg was ended by signal 11."));
    // The front must exit with 1 although the picture's FFmpeg ended normally, or a caller would
    // take the run for a success.
    QCOMPARE(ending.exitStatus, 1);
}

QTEST_GUILESS_MAIN(TestFrontSoundApart)
#include "tst_frontsoundapart.moc"
