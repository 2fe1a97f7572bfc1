// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions the front refuses before anything is written: which
// refusal a command and what was found at its output make, and each
// refusal's last line and exit status.
#include <QtTest>

#include "run/ConversionRefusal.h"

namespace {

// Order and empty words are kept, as both matter to the refusals: an empty word after -i means
// that no video was chosen.
std::vector<std::string> fromQt(const QStringList &list)
{
    std::vector<std::string> words;
    for (const QString &word : list)
        words.push_back(word.toStdString());
    return words;
}

}  // namespace

// The three pairs of slots cover the refusals made from the command and its output, the line and
// exit status of refusals built by hand, and the refusal made from what FFprobe saw. The first and
// last also pass their refusal through endingOf, so the wording is checked there too.
class TestFrontRefusal : public QObject
{
    Q_OBJECT

private slots:
    void refusal_data();
    void refusal();
    void ending_data();
    void ending();
    void noVideoSource_data();
    void noVideoSource();
};

void TestFrontRefusal::refusal_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("notAFile");
    // The comparison is on the exact text of the input, so a row must spell this name just as its
    // arguments do.
    QTest::addColumn<QString>("sameAsOutput");  // the input that is the output, if any
    // Stands for what the caller found out about the name; the test passes it on and does not work
    // it out from the output column.
    QTest::addColumn<bool>("nameTellsFormat");
    QTest::addColumn<bool>("noVideo");
    QTest::addColumn<QString>("line");  // empty: not refused

    const QString same = "The video to convert is /w/out.avi itself (/w/link.avi is another name for it): "
                         "converting it would write over it while it is being read. Nothing was written. "
                         "Copy or rename it first, and convert the copy.";
    const QString none = "No video was chosen: press Open Video, pick the video to convert, then press "
                         "Convert Video again.";
    QTest::newRow("may run") << QStringList{"-i", "in.mov", "/w/out.avi"} << "/w/out.avi" << false << "" << false
                             << false << "";
    QTest::newRow("no video") << QStringList{"-i", "", "/w/out.avi"} << "/w/out.avi" << false << "" << false
                              << true << none;
    QTest::newRow("same file") << QStringList{"-i", "/w/link.avi", "/w/out.avi"} << "/w/out.avi" << false
                               << "/w/link.avi" << false << false << same;
    // With two things wrong, the first input in the command decides. Here /w/link.avi comes before
    // the empty name, so the line is about the same file although noVideo is true.
    QTest::newRow("same file before an empty input")
        << QStringList{"-i", "/w/link.avi", "-i", "", "/w/out.avi"} << "/w/out.avi" << false << "/w/link.avi"
        << false << true << same;
    // The same two inputs the other way round: the empty name comes first and its line wins.
    QTest::newRow("empty input before the same file")
        << QStringList{"-i", "", "-i", "/w/link.avi", "/w/out.avi"} << "/w/out.avi" << false << "/w/link.avi"
        << false << true << none;
    QTest::newRow("not a file, what unknown") << QStringList{"-i", "in.mov", "/w/out.avi"} << "/w/out.avi" << true
                                              << "" << false << false
                                              << "/w/out.avi is not a file a video can replace (a folder, or a "
                                                 "link to nothing). It was there before this run and is left "
                                                 "in place.";
    // The name has no ending and no -f is given, so nothing tells the format. The next two rows
    // each supply one of the two ways out: -f, or a caller that says the name is enough.
    QTest::newRow("format unknown") << QStringList{"-i", "in.mov", "/w/out"} << "/w/out" << false << ""
                                    << false << false
                                    << "Not converted: the format of /w/out cannot be told from its name; "
                                       "give it with -f.";
    QTest::newRow("format unknown, -f given") << QStringList{"-i", "in.mov", "-f", "avi", "/w/out"} << "/w/out"
                                              << false << "" << false << false << "";
    QTest::newRow("format unknown, partial named (Windows)")
        << QStringList{"-i", "in.mov", "/w/out"} << "/w/out" << false << "" << true << false << "";
    // Control characters in a name are spelled out in the line: the escape byte becomes the text
    // \x1B and the bell \x07. Printed raw, they would be carried out by the terminal instead of
    // shown.
    QTest::newRow("name made visible") << QStringList{"-i", "in.mov", "/w/o\x1b]0;x\aut"} << "/w/o\x1b]0;x\aut"
                                       << true << "" << false << false
                                       << "/w/o\\x1B]0;x\\x07ut is not a file a video can replace (a folder, "
                                          "or a link to nothing). It was there before this run and is left "
                                          "in place.";
    // clang-format on
}

void TestFrontRefusal::refusal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(bool, notAFile);
    QFETCH(QString, sameAsOutput);
    QFETCH(bool, nameTellsFormat);
    QFETCH(bool, noVideo);
    QFETCH(QString, line);

    // Must outlive look, whose function holds it by reference.
    const std::string same = sameAsOutput.toStdString();
    // The check for an empty name is needed: in rows without a same file both texts can be empty,
    // and an empty input would then pass for the output itself.
    const OutputLook look{output.toStdString(), notAFile, [&same](const std::string &input) {
                              return !same.empty() && input == same;
                          }};
    const std::vector<std::string> given = fromQt(arguments);
    // Checked apart from the refusal, because it answers for the whole command: it is true
    // whenever an input is empty, even when another refusal comes first.
    QCOMPARE(choosesNoVideo(given), noVideo);
    const std::optional<Refusal> refusal = refusalOf(given, look, nameTellsFormat);
    // An empty line in the table means that the conversion may run, so there must be no refusal at
    // all, not one with an empty text.
    QCOMPARE(refusal.has_value(), !line.isEmpty());
    if (refusal) {
        const Ending ending = endingOf(*refusal);
        QCOMPARE(QString::fromStdString(ending.line), line);
        QCOMPARE(ending.exitStatus, 1);
    }
}

void TestFrontRefusal::ending_data()
{
    // clang-format off
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");

    // 126 and 127 are the statuses a shell gives for a command that cannot be run and one that is
    // not found. The refusals that concern the output end with 1.
    QTest::newRow("started by itself")
        << int(Refusal::StartedByItself) << false
        << "The encoder front was started in place of FFmpeg by itself: VEXOR_FFMPEG or PATH leads to a copy "
           "of the front, not to FFmpeg. Stopping here." << 126;
    QTest::newRow("no FFmpeg") << int(Refusal::NoEncoder) << false << "No FFmpeg here." << 127;
    QTest::newRow("changed while waiting")
        << int(Refusal::ChangedWhileWaiting) << true
        << "Not converted: /w/out.avi changed while this conversion waited for its folder. Nothing was written."
        << 1;
    QTest::newRow("left in place") << int(Refusal::LeftInPlace) << true
                                   << "Not converted: /w/out.avi was there before this run and is left in place."
                                   << 1;
    // Two paths appear: the one beside which no file could be made, and the output as the user
    // named it. The second sentence is there only because the output existed before.
    QTest::newRow("no partial, output there")
        << int(Refusal::NoPartial) << true
        << "Failed: no new file can be made beside /w/real.avi: Permission denied. /w/out.avi was there before "
           "this run and is left in place." << 1;
    // The same refusal with no earlier output, so the sentence about leaving it in place must be
    // gone.
    QTest::newRow("no partial, no output")
        << int(Refusal::NoPartial) << false << "Failed: no new file can be made beside /w/real.avi: Permission denied."
        << 1;
    // clang-format on
}

void TestFrontRefusal::ending()
{
    QFETCH(int, reason);
    QFETCH(bool, existed);
    QFETCH(QString, line);
    QFETCH(int, status);

    Refusal refusal;
    refusal.reason = Refusal::Reason(reason);
    refusal.output = "/w/out.avi";
    refusal.existedBefore = existed;
    // What the field other holds depends on the reason: the name of a variable here, the path of a
    // file for NoPartial. It is filled only for the reasons that use it.
    if (refusal.reason == Refusal::StartedByItself)
        refusal.other = "VEXOR_FFMPEG";
    if (refusal.reason == Refusal::NoPartial) {
        refusal.other = "/w/real.avi";
        refusal.problem = "Permission denied";
    }
    // For this reason the problem text is the whole line, with nothing put before or after it.
    if (refusal.reason == Refusal::NoEncoder)
        refusal.problem = "No FFmpeg here.";
    const Ending ending = endingOf(refusal);
    QCOMPARE(QString::fromStdString(ending.line), line);
    QCOMPARE(ending.exitStatus, status);
}

// A source that is no video, from FFprobe's look: refused before anything
// is asked, unless FFprobe did not look or was not told the format.
void TestFrontRefusal::noVideoSource_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("probed");  // the file was given to FFprobe
    // 0 leaves the facts empty, while 3 gives facts that name neither picture nor sound. Both are
    // refused, but they reach the decision by different ways.
    QTest::addColumn<int>("facts");    // 0: FFprobe could not read it; 1: picture; 2: sound only; 3: neither
    QTest::addColumn<QString>("line");  // empty: not refused

    const QStringList plain{"-i", "/v/notes.mp4", "-vcodec", "xvid", "/w/output.avi"};
    const QString refused = "Not converted: /v/notes.mp4 is not a video: FFprobe finds no picture or sound in it. "
                            "Nothing was written. Choose a video file, then convert again.";
    QTest::newRow("unreadable") << plain << true << 0 << refused;
    QTest::newRow("no streams FFmpeg converts") << plain << true << 3 << refused;
    QTest::newRow("a video") << plain << true << 1 << QString();
    // Sound alone is enough to go on; the refusal needs both picture and sound to be missing.
    QTest::newRow("sound only") << plain << true << 2 << QString();
    // A pipe, a device, a stream's address, or no FFprobe: FFmpeg says.
    QTest::newRow("not looked at") << plain << false << 0 << QString();
    // An -f before -i belongs to the input. FFprobe was not told that format, so its failure to
    // read the file proves nothing and the conversion may run.
    QTest::newRow("format given") << QStringList{"-f", "avi"} + plain << true << 0 << QString();
    // Here -f comes after the input and so belongs to the output. It says nothing about how to
    // read the source, and the refusal stands.
    QTest::newRow("a format for the output only")
        << QStringList{"-i", "/v/notes.mp4", "-f", "avi", "/w/output.avi"} << true << 0 << refused;
    // clang-format on
}

void TestFrontRefusal::noVideoSource()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, probed);
    QFETCH(int, facts);
    QFETCH(QString, line);

    // Stays empty for 0, both when FFprobe failed and when it was never asked; only the probed
    // flag tells the two apart.
    std::optional<SourceFacts> looked;
    if (facts != 0) {
        looked.emplace();
        // Each kind sets one flag at most, so 3 leaves both false.
        looked->hasVideo = facts == 1;
        looked->hasAudio = facts == 2;
    }
    const std::optional<Refusal> refusal = noVideoRefusalOf(fromQt(arguments), probed, looked);
    QCOMPARE(refusal.has_value(), !line.isEmpty());
    if (refusal) {
        const Ending ending = endingOf(*refusal);
        QCOMPARE(QString::fromStdString(ending.line), line);
        QCOMPARE(ending.exitStatus, 1);
    }
}

QTEST_APPLESS_MAIN(TestFrontRefusal)
#include "tst_frontrefusal.moc"
