// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a run, decided from its facts alone: whether the new video is
// kept, the last line, and the exit status.
#include <QtTest>

#include "run/AmountText.h"
#include "run/RunEnding.h"

// The table keeps its cells as Qt meta types, so addColumn and QFETCH need both structs declared.
// The macro specialises a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RunFacts)
Q_DECLARE_METATYPE(Placement)

namespace {

// The facts most rows start from. A row that needs more changes single fields afterwards, so what
// differs from the plain case can be seen in the row.
RunFacts facts(RunStop stop, int status, bool existed, bool written, double seconds = -1)
{
    RunFacts facts;
    facts.stop = stop;
    facts.status = status;
    facts.output = "/w/output.avi";
    facts.existedBefore = existed;
    facts.partialWritten = written;
    facts.aviEnding = true;
    // Leaving the seconds out means that neither length nor size is known. Zero is a known length,
    // which the row stopped before a picture relies on.
    if (seconds >= 0) {
        facts.writtenSeconds = seconds;
        // A fixed size, which is why so many expected lines say "1.0 kB".
        facts.writtenBytes = 1000;
    }
    return facts;
}

// A finished or stopped run's facts with its size and, for a finished
// one, the source's length; exact as when the full report was asked for.
RunFacts sized(RunFacts facts, std::uintmax_t bytes, double source = -1, bool exact = false)
{
    // The facts come in by value, so one base such as minutes can serve several rows without being
    // changed. The size is always overwritten, even the 1000 set by facts().
    facts.writtenBytes = bytes;
    if (source >= 0)
        facts.sourceSeconds = source;
    facts.exact = exact;
    return facts;
}

// The path goes with outcomes that leave the video under another name, and the problem with
// Failed; a plain Placed needs neither.
Placement placed(Placement::Outcome outcome, const std::string &where = {},
                 const std::string &problem = {})
{
    Placement placement;
    placement.outcome = outcome;
    placement.where = where;
    placement.problem = problem;
    return placement;
}

}  // namespace

// The ending is decided in two steps: the facts tell whether the written file is kept, then facts
// and placement together give the line and the status. The second pair of slots checks the size
// and length texts used in those lines.
class TestFrontRunEnding : public QObject
{
    Q_OBJECT

private slots:
    void ending_data();
    void ending();
    void amounts_data();
    void amounts();
};

void TestFrontRunEnding::ending_data()
{
    // clang-format off
    QTest::addColumn<RunFacts>("facts");
    QTest::addColumn<bool>("keeps");
    // Rows that keep nothing pass a default Placement, as no commit takes place for them.
    QTest::addColumn<Placement>("placement");  // what the commit did, when it keeps
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");

    // Added when an earlier output exists and was not replaced. Its counterpart below is for a run
    // that had no earlier output but did write a partial file; with neither, nothing is said about
    // the output.
    const QString kept = " /w/output.avi was there before this run and is left in place.";
    const QString removed = " The unfinished /w/output.avi was removed.";
    const Placement none;

    QTest::newRow("finished") << facts(RunStop::Finished, 0, false, true, 2) << true << placed(Placement::Placed)
                              << "Written /w/output.avi: 1.0 kB, 2.0 s." << 0;
    // 1.07 s of 4 s is 2.93 s short, far more than the half second allowed. The status stays 0,
    // because the run itself finished and its file is kept.
    RunFacts cut = facts(RunStop::Finished, 0, true, true, 1.07);
    cut.sourceSeconds = 4;
    QTest::newRow("finished, source cut short")
        << cut << true << placed(Placement::Placed)
        << "Written /w/output.avi: 1.0 kB, 1.1 s, but the source is 4.0 s long: the source is damaged or "
           "cut short, and only part of it was converted." << 0;
    // The video's rate told when it ended more than 15 % above the asked one
    // (tst_frontratenote holds the decision's table).
    RunFacts detailed = sized(facts(RunStop::Finished, 0, false, true, 60), 3200000);
    // The rate comes from the video's bytes alone: 2100000 * 8 / 1000 / 60 = 280. The whole file's
    // 3200000 bytes would give about 427, as they include more than the video.
    detailed.askedVideoKilobits = 150;
    detailed.videoBytes = 2100000;
    QTest::newRow("finished, the video's rate far above the asked one")
        << detailed << true << placed(Placement::Placed)
        << "Written /w/output.avi: 3.2 MB, 1:00. The picture is too detailed for 150 kb/s; its video is "
           "280 kb/s." << 0;
    RunFacts onRate = detailed;
    // About 153 kbit/s, below the limit of 172.5, so the line ends after the length.
    onRate.videoBytes = 1150000;
    QTest::newRow("finished, the video near the asked rate")
        << onRate << true << placed(Placement::Placed) << "Written /w/output.avi: 3.2 MB, 1:00." << 0;
    RunFacts close = facts(RunStop::Finished, 0, false, true, 3.96);
    close.sourceSeconds = 4;
    QTest::newRow("finished, a frame short of the source") << close << true << placed(Placement::Placed)
                                                           << "Written /w/output.avi: 1.0 kB, 4.0 s." << 0;
    // Short by more than the larger of half a second and a twentieth of the
    // source: 0.4 s of 4 s is within half a second, 4.8 s of 100 s within a
    // twentieth, 5.1 s of 100 s beyond it.
    RunFacts withinHalf = facts(RunStop::Finished, 0, false, true, 3.6);
    withinHalf.sourceSeconds = 4;
    QTest::newRow("finished, 0.4 s short of a short source")
        << withinHalf << true << placed(Placement::Placed)
        << "Written /w/output.avi: 1.0 kB, 3.6 s." << 0;
    RunFacts withinTwentieth = facts(RunStop::Finished, 0, false, true, 95.2);
    withinTwentieth.sourceSeconds = 100;
    QTest::newRow("finished, 4.8 % short of a long source")
        << withinTwentieth << true << placed(Placement::Placed)
        << "Written /w/output.avi: 1.0 kB, 1:35." << 0;
    RunFacts beyondTwentieth = facts(RunStop::Finished, 0, false, true, 94.9);
    // 94.9 s and the 95.2 s of the row before both read 1:35, yet only this one is called cut
    // short. The comparison has to use the seconds themselves, not the rounded text.
    beyondTwentieth.sourceSeconds = 100;
    QTest::newRow("finished, 5.1 % short of a long source")
        << beyondTwentieth << true << placed(Placement::Placed)
        << "Written /w/output.avi: 1.0 kB, 1:35, but the source is 1:40 long: the "
           "source is damaged or cut short, and only part of it was converted."
        << 0;
    // No seconds are given, so the written length is unknown and the line goes from the size
    // straight to the missing video.
    RunFacts sound = facts(RunStop::Finished, 0, false, true);
    sound.writtenBytes = 500;
    sound.sourceHasVideo = false;
    QTest::newRow("finished, only sound") << sound << true << placed(Placement::Placed)
                                          << "Written /w/output.avi: 500 bytes, but it holds no video: the source "
                                             "has no picture, only sound." << 0;
    // The source is blamed only when FFprobe saw it has no picture.
    RunFacts noPicture = sound;
    noPicture.sourceHasVideo = true;
    QTest::newRow("finished, no picture from a source with one")
        << noPicture << true << placed(Placement::Placed) << "Written /w/output.avi: 500 bytes, but it holds no video."
        << 0;
    // The third state of this field: neither yes nor no. The line must then leave the source out,
    // just as when the source does have a picture.
    noPicture.sourceHasVideo.reset();
    QTest::newRow("finished, no picture, source not looked at")
        << noPicture << true << placed(Placement::Placed) << "Written /w/output.avi: 500 bytes, but it holds no video."
        << 0;
    // The name in the first sentence is where the file really went, while the second names the
    // output that was asked for.
    QTest::newRow("finished, output.avi appeared meanwhile")
        << facts(RunStop::Finished, 0, false, true, 2) << true << placed(Placement::KeptBeside, "/w/output-new.avi")
        << "Written /w/output-new.avi: 1.0 kB, 2.0 s. /w/output.avi appeared or changed during the "
           "conversion and is left as it is." << 0;
    QTest::newRow("finished, folder renamed")
        << facts(RunStop::Finished, 0, false, true, 2) << true << placed(Placement::Moved, "/v/output.avi")
        << "Written /v/output.avi: 1.0 kB, 2.0 s. The folder was renamed during the conversion." << 0;
    // A failed placement turns a finished run into status 1, though FFmpeg itself ended with 0.
    QTest::newRow("finished, cannot be put in place")
        << facts(RunStop::Finished, 0, true, true, 2) << true
        << placed(Placement::Failed, {}, "No such file or directory")
        << "Failed: the new video could not be put in place as /w/output.avi: No such file or directory." + kept
        << 1;
    // With no earlier output.avi to speak of, the line tells that the unfinished file was removed
    // instead.
    QTest::newRow("finished, cannot be put in place, no output.avi before")
        << facts(RunStop::Finished, 0, false, true, 2) << true << placed(Placement::Failed, {}, "Disk quota exceeded")
        << "Failed: the new video could not be put in place as /w/output.avi: Disk quota exceeded." + removed << 1;
    // Nothing was removed: the front's file went elsewhere, under another's hand.
    QTest::newRow("finished, the new file renamed meanwhile")
        << facts(RunStop::Finished, 0, false, true, 2) << true << placed(Placement::Lost, "/w/output.part-7.avi")
        << "Failed: the new video could not be put in place as /w/output.avi: the file FFmpeg wrote, "
           "/w/output.part-7.avi, was renamed or replaced during the conversion; what has that name now is left "
           "as it is." << 1;
    // The stop keeps its own status, 128 + 2 = 130, even though the placement went wrong; the
    // finished run above ends with 1 for the same outcome.
    QTest::newRow("Ctrl+C, the new file renamed meanwhile")
        << facts(RunStop::StoppedByUser, 2, true, true, 1.1) << true << placed(Placement::Lost, "/w/output.part-7.avi")
        << "Stopped after 1.1 s, but the part converted could not be put in place as /w/output.avi: the file "
           "FFmpeg wrote, /w/output.part-7.avi, was renamed or replaced during the conversion; what has that name "
           "now is left as it is." + kept << 130;
    // Shared by the next two rows, which differ only in the exact flag: 7.3 MB and 3:00 for
    // reading, 7310400 bytes and 180.03 s for the full report.
    const RunFacts minutes = facts(RunStop::Finished, 0, false, true, 180.03);
    QTest::newRow("three minutes, as people read it")
        << sized(minutes, 7310400) << true << placed(Placement::Placed) << "Written /w/output.avi: 7.3 MB, 3:00." << 0;
    QTest::newRow("three minutes, with the full report")
        << sized(minutes, 7310400, -1, true) << true << placed(Placement::Placed)
        << "Written /w/output.avi: 7310400 bytes, 180.03 s." << 0;
    // 3723.4 s is 1 h, 2 min and 3.4 s. It falls 1676.6 s short, where a twentieth of the 5400 s
    // source allows 270.
    QTest::newRow("an hour and more, cut short")
        << sized(facts(RunStop::Finished, 0, false, true, 3723.4), 1234567890, 5400) << true
        << placed(Placement::Placed)
        << "Written /w/output.avi: 1.2 GB, 1:02:03, but the source is 1:30:00 long: the source is damaged or cut "
           "short, and only part of it was converted." << 0;
    // The exact form applies to both lengths in the line, the written one and the source's.
    QTest::newRow("cut short, with the full report")
        << sized(facts(RunStop::Finished, 0, false, true, 58.2), 153400000, 300, true) << true
        << placed(Placement::Placed)
        << "Written /w/output.avi: 153400000 bytes, 58.20 s, but the source is 300.00 s long: the source is "
           "damaged or cut short, and only part of it was converted." << 0;
    QTest::newRow("q after a frame or two")
        << facts(RunStop::StoppedByUser, 0, false, true, 0.07) << true << placed(Placement::Placed)
        << "Stopped after 0.07 s; /w/output.avi holds the part converted so far." << 0;
    // 91.6 s is rounded to 92 before it is split into minutes and seconds, hence 1:32 and not
    // 1:31.
    QTest::newRow("q after a minute and a half")
        << facts(RunStop::StoppedByUser, 0, false, true, 91.6) << true << placed(Placement::Placed)
        << "Stopped after 1:32; /w/output.avi holds the part converted so far." << 0;
    // The 1000 repeats the size facts() gives, because sized() needs one; only the exact flag
    // matters here.
    QTest::newRow("q after a minute and a half, with the full report")
        << sized(facts(RunStop::StoppedByUser, 0, false, true, 91.6), 1000, -1, true) << true
        << placed(Placement::Placed) << "Stopped after 91.60 s; /w/output.avi holds the part converted so far."
        << 0;
    // No output name and nothing written, yet a success. With a name given, the same finish
    // without a written file is a failure, as a later row shows.
    RunFacts toStdout = facts(RunStop::Finished, 0, false, false);
    toStdout.output.clear();
    QTest::newRow("no output file") << toStdout << false << none << "Done: FFmpeg finished without errors." << 0;
    // A stop by signal ends with 128 plus its number, here 130, and a stop by q with 0. The part
    // is kept either way.
    QTest::newRow("Ctrl+C") << facts(RunStop::StoppedByUser, 2, false, true, 1.1) << true << placed(Placement::Placed)
                            << "Stopped after 1.1 s; /w/output.avi holds the part converted so far." << 130;
    QTest::newRow("q") << facts(RunStop::StoppedByUser, 0, true, true, 1.1) << true << placed(Placement::Placed)
                       << "Stopped after 1.1 s; /w/output.avi holds the part converted so far." << 0;
    // A stop after the yes: the user agreed to a conversion in place of
    // their file, not to a part of one, so the part goes beside it.
    QTest::newRow("Ctrl+C after the yes")
        << facts(RunStop::StoppedByUser, 2, true, true, 1.1) << true << placed(Placement::KeptBeside, "/w/output-new.avi")
        << "Stopped after 1.1 s; /w/output-new.avi holds the part converted so far." + kept << 130;
    QTest::newRow("q after the yes")
        << facts(RunStop::StoppedByUser, 0, true, true, 52) << true << placed(Placement::KeptBeside, "/w/output-new-2.avi")
        << "Stopped after 0:52; /w/output-new-2.avi holds the part converted so far." + kept << 0;
    // The same placement as in the two rows before, but nothing existed at the start, so the line
    // explains the other file instead of saying it was there before.
    QTest::newRow("Ctrl+C, no output.avi before, one appeared meanwhile")
        << facts(RunStop::StoppedByUser, 2, false, true, 1.1) << true << placed(Placement::KeptBeside, "/w/output-new.avi")
        << "Stopped after 1.1 s; /w/output-new.avi holds the part converted so far. /w/output.avi appeared or "
           "changed during the conversion and is left as it is." << 130;
    // A part that is not whole is dropped even though its length is known, and the line then gives
    // no length. The status still tells of the stop.
    RunFacts stoppedCut = facts(RunStop::StoppedByUser, 2, true, true, 1.1);
    stoppedCut.partialWhole = false;
    QTest::newRow("Ctrl+C, the part not finished") << stoppedCut << false << none
        << "Stopped; FFmpeg did not finish its file, so nothing it wrote is kept." + kept << 130;
    // Zero seconds is a known length with nothing in it, so there is no part to keep and the line
    // says so, rather than calling the file unfinished.
    QTest::newRow("Ctrl+C before a picture") << facts(RunStop::StoppedByUser, 2, true, true, 0) << false << none
                                             << "Stopped before anything was converted." + kept << 130;
    QTest::newRow("failed") << facts(RunStop::Failed, 1, false, false) << false << none
                            << "Failed: FFmpeg exited with status 1." << 1;
    // The full line is put together in a fixed order: what happened, what became of the output,
    // then what to do. The middle part drops out when there is nothing to tell.
    const QString fullLine = "Failed: the disk is full, and the new video could not be written whole.";
    const QString whatToDo = " Free some space on the disk, or choose a folder on another disk, and convert again.";
    RunFacts full = facts(RunStop::Failed, 1, false, true);
    full.diskFull = true;
    full.writeFailed = true;
    QTest::newRow("disk full") << full << false << none << fullLine + removed + whatToDo << 1;
    // FFmpeg 5.1 exits with 0 after "Error writing trailer ...: No space left on device".
    RunFacts fullAtEnd = facts(RunStop::Failed, 0, true, true, 2);
    fullAtEnd.diskFull = true;
    fullAtEnd.writeFailed = true;
    QTest::newRow("disk full at the trailer, exit 0, output.avi before")
        << fullAtEnd << false << none << fullLine + kept + whatToDo << 1;
    // The row above already holds its own copy, so the same variable can be changed here for the
    // next one.
    fullAtEnd.existedBefore = false;
    fullAtEnd.partialWritten = false;
    QTest::newRow("disk full before the run, nothing written")
        << fullAtEnd << false << none << fullLine + whatToDo << 1;
    // A FAT stick: FFmpeg could not even make its file.
    RunFacts fullFat = facts(RunStop::Finished, 0, true, false);
    fullFat.diskFull = true;
    QTest::newRow("disk full, exit 0, FAT") << fullFat << false << none << fullLine + kept + whatToDo << 1;
    // The write error without a full disk. Status 0 from FFmpeg must not become the exit status,
    // and no advice about space is given.
    RunFacts trailer = facts(RunStop::Failed, 0, true, true, 2);
    trailer.writeFailed = true;
    QTest::newRow("trailer not written, exit 0")
        << trailer << false << none << "Failed: FFmpeg could not finish writing the new video." + kept << 1;
    // No word of FFmpeg's, but the file itself is not finished.
    RunFacts unfinished = facts(RunStop::Finished, 0, false, true, 2);
    unfinished.partialWhole = false;
    QTest::newRow("finished, the new video not whole")
        << unfinished << false << none
        << "Failed: FFmpeg ended, but the new video was not finished (its index or its length is missing)."
               + removed
        << 1;
    // The header states less than FFmpeg said it converted.
    RunFacts shortOfConverted = facts(RunStop::Finished, 0, true, true, 2);
    // 2 s stated against 20 s converted counts as an unfinished file, although partialWhole was
    // not set to false. It gets the same line as the row above.
    shortOfConverted.convertedSeconds = 20;
    QTest::newRow("finished, the stated length short of the converted")
        << shortOfConverted << false << none
        << "Failed: FFmpeg ended, but the new video was not finished (its index or its length is missing)." + kept
        << 1;
    RunFacts frameShort = facts(RunStop::StoppedByUser, 0, false, true, 3.97);
    // 0.03 s short is within the tolerance, so the part is kept; comparing for equality would
    // throw away good files.
    frameShort.convertedSeconds = 4;
    QTest::newRow("q, the stated length a frame short of the converted")
        << frameShort << true << placed(Placement::Placed)
        << "Stopped after 4.0 s; /w/output.avi holds the part converted so far." << 0;
    RunFacts stoppedShort = facts(RunStop::StoppedByUser, 2, true, true, 1);
    // The same shortfall after a stop is told in the stop's words and keeps its status of 130.
    stoppedShort.convertedSeconds = 12;
    QTest::newRow("Ctrl+C, the stated length short of the converted")
        << stoppedShort << false << none
        << "Stopped; FFmpeg did not finish its file, so nothing it wrote is kept." + kept << 130;
    QTest::newRow("finished, nothing written, output.avi before")
        << facts(RunStop::Finished, 0, true, false) << false << none
        << "Failed: FFmpeg ended without writing the new video." + kept << 1;
    // A stop from outside is a failure, unlike the user's own: the second already converted is not
    // kept. The status is 128 + 15 = 143.
    QTest::newRow("SIGTERM") << facts(RunStop::StoppedFromOutside, 15, true, true, 1) << false << none
                             << "Failed: the conversion was stopped by signal 15 before it was finished." + kept << 143;
    // FFmpeg died by the signal itself, so the line names FFmpeg and not the conversion; 128 + 9 =
    // 137.
    QTest::newRow("FFmpeg killed") << facts(RunStop::Killed, 9, false, true) << false << none
                                   << "Failed: FFmpeg was ended by signal 9." + removed << 137;
    // Nothing has been written yet at the question, so the line speaks only of the file that was
    // there before.
    QTest::newRow("Ctrl+C at the question") << facts(RunStop::StoppedBeforeStart, 2, true, false) << false << none
                                            << "Not converted: stopped by signal 2 before the conversion began." + kept
                                            << 130;
    // There was no earlier output and no partial file, so neither closing sentence appears.
    RunFacts notStarted = facts(RunStop::NotStarted, 0, false, false);
    notStarted.problem = "Permission denied";
    QTest::newRow("not started") << notStarted << false << none
                                 << "Failed: FFmpeg could not be started: Permission denied" << 1;
    // clang-format on
}

void TestFrontRunEnding::ending()
{
    QFETCH(RunFacts, facts);
    QFETCH(bool, keeps);
    QFETCH(Placement, placement);
    QFETCH(QString, line);
    QFETCH(int, status);

    // Asked before the ending, because the placement in the row has a meaning only when the file
    // is kept.
    QCOMPARE(keepsWhatWasWritten(facts), keeps);
    const Ending ending = endingOf(facts, placement);
    QCOMPARE(QString::fromStdString(ending.line), line);
    QCOMPARE(ending.exitStatus, status);
}

void TestFrontRunEnding::amounts_data()
{
    // clang-format off
    QTest::addColumn<double>("bytes");  // a whole number; double for the table's sake
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("length");

    // Sizes in units of 1000, as file managers show them; lengths as the
    // progress line's clock, but a short run keeps its decimals.
    QTest::newRow("nothing") << 0.0 << "0 bytes" << 0.0 << "0.00 s";
    // Just one byte takes the singular; zero takes the plural.
    QTest::newRow("one") << 1.0 << "1 byte" << 0.07 << "0.07 s";
    QTest::newRow("just under a kB") << 999.0 << "999 bytes" << 0.994 << "0.99 s";
    // At two decimals 0.996 would read 1.00, so it already takes the form with one decimal. The
    // form is chosen by the rounded value, not the raw one.
    QTest::newRow("a kB") << 1000.0 << "1.0 kB" << 0.996 << "1.0 s";
    QTest::newRow("a KiB") << 1024.0 << "1.0 kB" << 1.04 << "1.0 s";
    QTest::newRow("one decimal below 100") << 99949.0 << "99.9 kB" << 9.94 << "9.9 s";
    // 99.95 kB would round to 100.0, so the decimal goes. In the same way 9.96 s would read 10.0
    // and moves on to the clock, 0:10.
    QTest::newRow("rounded up to 100") << 99950.0 << "100 kB" << 9.96 << "0:10";
    QTest::newRow("no decimal from 100") << 153400.0 << "153 kB" << 59.4 << "0:59";
    // 999.6 kB would round to 1000 kB, so the next unit is used. Likewise 59.5 s becomes 1:00 and
    // never 0:60.
    QTest::newRow("rounded up to the next unit") << 999600.0 << "1.0 MB" << 59.5 << "1:00";
    QTest::newRow("the length of a short clip") << 7310400.0 << "7.3 MB" << 180.03 << "3:00";
    // 3599.4 s rounds down to 3599 and stays just below the hour, so no hours are shown; from an
    // hour on, the minutes take two digits, as in 1:02:03.
    QTest::newRow("a GiB") << 1073741824.0 << "1.1 GB" << 3599.4 << "59:59";
    QTest::newRow("an hour") << 4700000000.0 << "4.7 GB" << 3723.4 << "1:02:03";
    // clang-format on
}

// Size and length have nothing to do with each other; they share rows only to keep the table
// short.
void TestFrontRunEnding::amounts()
{
    QFETCH(double, bytes);
    QFETCH(QString, size);
    QFETCH(double, seconds);
    QFETCH(QString, length);

    QCOMPARE(QString::fromStdString(sizeText(std::uintmax_t(bytes))), size);
    QCOMPARE(QString::fromStdString(lengthText(seconds)), length);
}

// No application object is created: the tested functions work on plain values and need no event
// loop.
QTEST_APPLESS_MAIN(TestFrontRunEnding)
#include "tst_frontrunending.moc"
