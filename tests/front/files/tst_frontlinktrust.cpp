// SPDX-License-Identifier: GPL-3.0-or-later
// Which links in shared folders the front follows, what FFmpeg is told to
// read once the source is open, and the question that names a link's target.

#include <QtTest>

#include "files/LinkTrust.h"
#include "run/ConversionRefusal.h"
#include "run/EncoderCommand.h"

// Runs four tables of checks on link handling: who must own a link for it to be followed, the swap
// of the source's path for a descriptor path in the command, the wording of the overwrite
// question, and the swap back of that descriptor path for the source's name in a line of output.
// Qt Test calls each slot once per row of the _data slot that bears its name, so rows don't depend
// on each other. Owners, modes and paths are plain values, so no row needs a real link or a second
// user.
class TestLinkTrust : public QObject
{
    Q_OBJECT

private slots:
    void followed_data();
    void followed();
    void inputRead_data();
    void inputRead();
    void question_data();
    void question();
    void sourceNamed_data();
    void sourceNamed();
};

// A link is refused only when three things meet: the folder is sticky (01000), others may write to
// it (0002), and the link's owner is neither the user nor the folder's owner. Mode 01777 has both
// bits, 01775 lacks the write bit and 00777 the sticky one, so the link of 1001 is refused in the
// first and followed in the other two.
void TestLinkTrust::followed_data()
{
    // clang-format off
    QTest::addColumn<unsigned long>("linkOwner");
    QTest::addColumn<unsigned long>("folderOwner");
    QTest::addColumn<unsigned>("folderMode");
    QTest::addColumn<unsigned long>("user");
    QTest::addColumn<bool>("followed");

    // The user is 1000, another user 1001, root 0.
    QTest::newRow("/tmp: another user's link") << 1001ul << 0ul << 01777u << 1000ul << false;
    QTest::newRow("/tmp: the user's own link") << 1000ul << 0ul << 01777u << 1000ul << true;
    // Link owner 0 equals folder owner 0, and that match is enough although the user is 1000.
    QTest::newRow("/tmp: root's link") << 0ul << 0ul << 01777u << 1000ul << true;
    // Root gets no exemption: user 0 and folder owner 0 both differ from link owner 1001.
    QTest::newRow("/tmp: another user's link, followed by root") << 1001ul << 0ul << 01777u << 0ul
                                                                 << false;
    // Owning the folder does not make the user accept others' links in it: 1001 is compared with
    // 1000 twice, as user and as folder owner, and matches neither.
    QTest::newRow("a shared folder of the user's, another user's link")
        << 1001ul << 1000ul << 01777u << 1000ul << false;
    QTest::newRow("another user's shared folder, that user's link")
        << 1001ul << 1001ul << 01777u << 1000ul << true;
    QTest::newRow("sticky, not writable by others") << 1001ul << 0ul << 01775u << 1000ul << true;
    QTest::newRow("writable by others, not sticky") << 1001ul << 0ul << 00777u << 1000ul << true;
    // Only the two deciding bits are set here, so a check that compared the whole mode with 01777
    // would fail this row.
    QTest::newRow("sticky, writable by others only") << 1001ul << 0ul << 01002u << 1000ul << false;
    QTest::newRow("a private folder") << 1001ul << 1001ul << 00755u << 1000ul << true;
    // clang-format on
}

void TestLinkTrust::followed()
{
    QFETCH(unsigned long, linkOwner);
    QFETCH(unsigned long, folderOwner);
    QFETCH(unsigned, folderMode);
    QFETCH(unsigned long, user);
    QFETCH(bool, followed);
    // The braces fill the first argument by position. The two owners have one type, so swapping
    // them would still compile and only the rows where they differ would show it.
    QCOMPARE(linkMayBeFollowed({linkOwner, folderOwner, folderMode}, user), followed);
}

// The argument after the first -i is replaced only when it equals the given input; the rest of the
// command comes back unchanged and in the same order.
void TestLinkTrust::inputRead_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("the source")
        << QStringList{"-y", "-i", "/s/clip.mp4", "-vcodec", "libxvid", "/proc/self/fd/6"}
        << "/s/clip.mp4"
        << QStringList{"-y", "-i", "/proc/self/fd/3", "-vcodec", "libxvid", "/proc/self/fd/6"};
    // The second a.mp4 is the same text after another -i, and still it keeps its name.
    QTest::newRow("only the first input")
        << QStringList{"-i", "a.mp4", "-i", "a.mp4", "o.avi"} << "a.mp4"
        << QStringList{"-i", "/proc/self/fd/3", "-i", "a.mp4", "o.avi"};
    // The first -i settles it: b.mp4 does not match, and the search does not go on to the a.mp4
    // behind the second -i.
    QTest::newRow("a first input that is another is left")
        << QStringList{"-i", "b.mp4", "-i", "a.mp4", "o.avi"} << "a.mp4"
        << QStringList{"-i", "b.mp4", "-i", "a.mp4", "o.avi"};
    // The first input is x, and a.mp4 stands where the output goes. Replacing every equal argument
    // would make FFmpeg write to the source's descriptor.
    QTest::newRow("an output named like the source is left")
        << QStringList{"-f", "lavfi", "-i", "x", "a.mp4"} << "a.mp4"
        << QStringList{"-f", "lavfi", "-i", "x", "a.mp4"};
    QTest::newRow("no input") << QStringList{"-version"} << "" << QStringList{"-version"};
    // clang-format on
}

void TestLinkTrust::inputRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    std::vector<std::string> given;
    for (const QString &argument : arguments)
        given.push_back(argument.toStdString());
    QStringList run;
    for (const std::string &argument : withInputRead(given, input.toStdString(), "/proc/self/fd/3"))
        run << QString::fromStdString(argument);
    QCOMPARE(run, expected);
}

// Output and target being equal means a plain file and the short question. When they differ, the
// question names the target too, as that is the file whose content would be lost.
void TestLinkTrust::question_data()
{
    // clang-format off
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("question");

    QTest::newRow("a file") << "/w/output.avi" << "/w/output.avi"
                            << "File '/w/output.avi' already exists. Overwrite? [y/N] ";
    QTest::newRow("a link names what it leads to")
        << "/tmp/shared/output.avi" << "/home/user/thesis.avi"
        << "File '/tmp/shared/output.avi' already exists. It is a link to "
           "'/home/user/thesis.avi': that file would be replaced. Overwrite? [y/N] ";
    // clang-format on
}

void TestLinkTrust::question()
{
    QFETCH(QString, output);
    QFETCH(QString, target);
    QFETCH(QString, question);
    QCOMPARE(QString::fromStdString(overwriteQuestion(output.toStdString(), target.toStdString())),
             question);
}

void TestLinkTrust::sourceNamed_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("an error about the source")
        << "/proc/self/fd/3: Invalid data found when processing input"
        << "/v/notes.avi: Invalid data found when processing input";
    QTest::newRow("the report's input line") << "Input #0, mov,mp4, from '/proc/self/fd/3':"
                                             << "Input #0, mov,mp4, from '/v/notes.avi':";
    // The text /proc/self/fd/30 begins with /proc/self/fd/3, so a match must not count when
    // another digit follows it.
    QTest::newRow("another descriptor stays") << "/proc/self/fd/30: x /proc/self/fd/6"
                                              << "/proc/self/fd/30: x /proc/self/fd/6";
    // Every occurrence in the line is replaced, also the one with a full stop right behind it.
    QTest::newRow("twice") << "/proc/self/fd/3 /proc/self/fd/3." << "/v/notes.avi /v/notes.avi.";
    // clang-format on
}

void TestLinkTrust::sourceNamed()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(
                 withSourceNamed(line.toStdString(), "/proc/self/fd/3", "/v/notes.avi")),
             shown);
}

QTEST_APPLESS_MAIN(TestLinkTrust)
#include "tst_frontlinktrust.moc"
