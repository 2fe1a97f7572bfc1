// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a later run may remove a named partial it finds recorded: only a
// gone front's own file, still the very same, in the same boot.
#include <QtTest>

#include "files/PartialRecordText.h"

// Checks what is decided about a partial left by an earlier front, which names count as a front's
// partial, and how a record is written as text and read back. recorded() gives the record and
// found() the state at the later run, so a verdict row spells out only what it varies. The two
// types are declared to Qt's meta-type system first because the test columns and QFETCH carry
// values by that system. All facts are made up in memory; no process, mount or file is looked up.
Q_DECLARE_METATYPE(PartialNow)
Q_DECLARE_METATYPE(StaleVerdict)

namespace {

// The record that verdict rows start from: process 4242 started at 9000, file 5 on device 40. The
// number in the name must equal pid, or the verdicts that remove the file would turn into dropping
// the record only.
PartialRecord recorded()
{
    PartialRecord record;
    record.bootId = "boot-a";
    record.pid = 4242;
    record.startTicks = 9000;
    record.folderDevice = 40;
    record.folderInode = 4;
    record.fileDevice = 40;
    record.fileInode = 5;
    record.name = "output.part-4242.avi";
    record.mountId = 0;
    return record;
}

// An empty start means that no process has the recorded number, and an empty file that nothing
// lies under the name. The pair is device first, then inode. By default no mount number is known
// and file numbers are taken not to repeat.
PartialNow found(const char *boot, std::optional<unsigned long long> start,
                 std::optional<std::pair<unsigned long long, unsigned long long>> file,
                 unsigned long long mountId = 0, bool numbersMayRepeat = false)
{
    PartialNow now;
    now.bootId = boot;
    now.startTicksOfPid = start;
    now.file = file;
    now.mountId = mountId;
    now.numbersMayRepeat = numbersMayRepeat;
    return now;
}

}  // namespace

class TestFrontPartialRecordText : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void partialNames_data();
    void partialNames();
    void textRoundTrip();
    void brokenRecords_data();
    void brokenRecords();
};

// Removing the file takes every proof at once: same boot, creator gone, a name of the creator's
// own form, same device and inode, and the same mount number. If one fails while the creator is
// not shown to run, the record goes and the file stays, since it may be the user's.
void TestFrontPartialRecordText::verdict_data()
{
    // clang-format off
    QTest::addColumn<PartialNow>("now");
    QTest::addColumn<QString>("name");           // the name recorded; empty: output.part-4242.avi
    QTest::addColumn<quint64>("recordedMount");  // the mount recorded; 0: none known
    QTest::addColumn<StaleVerdict>("expected");

    const std::pair<unsigned long long, unsigned long long> same{40, 5};
    QTest::newRow("front gone, the name holds its file") << found("boot-a", {}, same) << QString() << quint64(0) << StaleVerdict::RemoveFile;
    // Number 4242 is in use and its start is the recorded 9000, in the same boot, so the creator
    // still runs and its partial is in use.
    QTest::newRow("front running") << found("boot-a", 9000, same) << QString() << quint64(0) << StaleVerdict::CreatorRuns;
    // Start 9001 is not 9000: the system gave number 4242 to a later process, so the creator is
    // gone and its file may go.
    QTest::newRow("its number taken by another process") << found("boot-a", 9001, same) << QString() << quint64(0) << StaleVerdict::RemoveFile;
    QTest::newRow("front gone, another file under the name")
        << found("boot-a", {}, std::make_pair(40ULL, 6ULL)) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    // An inode number identifies a file only within its device, so 5 on device 41 is not 5 on
    // device 40.
    QTest::newRow("front gone, same number on another device")
        << found("boot-a", {}, std::make_pair(41ULL, 5ULL)) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    QTest::newRow("front gone, nothing under the name") << found("boot-a", {}, {}) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    QTest::newRow("restarted since, same numbers") << found("boot-b", {}, same) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    // Process number and start both match, yet that does not count as the creator running: the two
    // identify a process only within one boot.
    QTest::newRow("restarted since, same process start")
        << found("boot-b", 9000, same) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    // A record names a file of the user's, not a partial: it stays.
    for (const char *name : {"thesis.avi", "output.part-4243.avi", "output.part-42.avi", "output.part-4242-01.avi",
                             "output.part-4242.avi.bak", ".part-4242"})
        QTest::newRow(qPrintable(QString("front gone, a record naming %1").arg(name)))
            << found("boot-a", {}, same) << QString(name) << quint64(0) << StaleVerdict::DropRecordOnly;
    QTest::newRow("front gone, a partial's name with an attempt")
        << found("boot-a", {}, same) << "output.part-4242-3.avi" << quint64(0) << StaleVerdict::RemoveFile;
    // A FAT stick plugged in again hands out the same numbers to other files.
    QTest::newRow("same mount, numbers that may repeat")
        << found("boot-a", {}, same, 77, true) << QString() << quint64(77) << StaleVerdict::RemoveFile;
    // Mount 78 is not the recorded 77, so the matching 40 and 5 may belong to a file put there
    // since.
    QTest::newRow("re-mounted since, same numbers")
        << found("boot-a", {}, same, 78, true) << QString() << quint64(77) << StaleVerdict::DropRecordOnly;
    // A changed mount number is enough to keep the file, even where file numbers are not expected
    // to repeat.
    QTest::newRow("re-mounted since, a file system that keeps numbers")
        << found("boot-a", {}, same, 78, false) << QString() << quint64(77) << StaleVerdict::DropRecordOnly;
    // Zero on both sides is no match but a lack of knowledge. That is accepted in the first row,
    // where numbers don't repeat; here it leaves nothing to tell two files apart.
    QTest::newRow("no mount numbers, numbers that may repeat")
        << found("boot-a", {}, same, 0, true) << QString() << quint64(0) << StaleVerdict::DropRecordOnly;
    QTest::newRow("a mount number recorded, none now")
        << found("boot-a", {}, same, 0, false) << QString() << quint64(77) << StaleVerdict::DropRecordOnly;
    // clang-format on
}

void TestFrontPartialRecordText::verdict()
{
    QFETCH(PartialNow, now);
    QFETCH(QString, name);
    QFETCH(quint64, recordedMount);
    QFETCH(StaleVerdict, expected);
    PartialRecord record = recorded();
    if (!name.isEmpty())
        record.name = name.toStdString();
    // Set for every row, also to 0, so that a row's mount column alone decides what the record
    // holds.
    record.mountId = recordedMount;
    QCOMPARE(staleVerdict(record, now), expected);
}

// The form is some text, .part-42, then perhaps a dash with an attempt, then perhaps one ending.
// The text before the mark and the single ending are what keep similar names of the user's out.
void TestFrontPartialRecordText::partialNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("partial");  // of the form front 42 gives its partials

    QTest::newRow("first") << "output.part-42.avi" << true;
    QTest::newRow("an attempt") << "output.part-42-7.avi" << true;
    // A plain 0 is a valid attempt; only a zero in front of other digits is refused, as in 01
    // below.
    QTest::newRow("named at the swap") << "output.part-42-0.avi" << true;
    QTest::newRow("two dots") << "my.video.part-42-3.avi" << true;
    QTest::newRow("no ending") << "output.part-42-1" << true;
    // Here .avi stands before the mark, which is enough; with nothing before it, as in
    // .part-42.avi below, the name is refused.
    QTest::newRow("leading dot") << ".avi.part-42" << true;
    QTest::newRow("ending alone") << "output.part-42-1." << true;
    // The number is compared whole: 421 begins with 42 but belongs to another process.
    QTest::newRow("another front") << "output.part-421.avi" << false;
    QTest::newRow("another front, shorter") << "output.part-4.avi" << false;
    QTest::newRow("a leading zero") << "output.part-42-01.avi" << false;
    QTest::newRow("no number after the dash") << "output.part-42-.avi" << false;
    QTest::newRow("two endings") << "output.part-42.avi.bak" << false;
    QTest::newRow("nothing before the mark") << ".part-42.avi" << false;
    QTest::newRow("a user's file") << "thesis.avi" << false;
    // clang-format on
}

void TestFrontPartialRecordText::partialNames()
{
    QFETCH(QString, name);
    QFETCH(bool, partial);
    QCOMPARE(isPartialNameOf(name.toStdString(), 42), partial);
}

void TestFrontPartialRecordText::textRoundTrip()
{
    PartialRecord record = recorded();
    // The space shows that the name is read to the end of its line, not to the next blank.
    record.name = "my holiday.part-4242.avi";
    const std::optional<PartialRecord> read = parseRecord(recordText(record));
    // QVERIFY leaves the test on failure, so the reads through the optional below happen only when
    // there is a record.
    QVERIFY(read);
    QCOMPARE(read->bootId, std::string("boot-a"));
    QCOMPARE(read->pid, 4242LL);
    QCOMPARE(read->startTicks, 9000ULL);
    QCOMPARE(read->folderDevice, 40ULL);
    QCOMPARE(read->folderInode, 4ULL);
    QCOMPARE(read->fileDevice, 40ULL);
    QCOMPARE(read->fileInode, 5ULL);
    QCOMPARE(read->name, std::string("my holiday.part-4242.avi"));
    QCOMPARE(read->mountId, 0ULL);
    // 123456789012 is above 4294967295, so the number would come back changed if it passed through
    // 32 bits.
    record.mountId = 123456789012ULL;
    QCOMPARE(parseRecord(recordText(record))->mountId, 123456789012ULL);
}

void TestFrontPartialRecordText::brokenRecords_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    // Valid up to the mount line, so a row that adds a name line to it can fail through the name
    // alone.
    const QByteArray head = "boot b\npid 1\nstart 2\nfolder 3 4\nfile 5 6\nmount 7\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("boot b\npid 1\nstart 2\n");
    QTest::newRow("no name") << head + "name \n";
    // The name must be a single entry of the recorded folder; a slash would let the record point
    // outside it.
    QTest::newRow("a name with a slash") << head + "name ../output.avi\n";
    QTest::newRow("the folder itself") << head + "name ..\n";
    QTest::newRow("keys out of order") << QByteArray("pid 1\nboot b\nstart 2\nfolder 3 4\nfile 5 6\nmount 7\nname x\n");
    // Process numbers start at 1, so 0 cannot be a front's.
    QTest::newRow("no process number") << QByteArray("boot b\npid 0\nstart 2\nfolder 3 4\nfile 5 6\nmount 7\nname x\n");
    // An older front's record, without its mount, proves nothing.
    QTest::newRow("no mount") << QByteArray("boot b\npid 1\nstart 2\nfolder 3 4\nfile 5 6\nname x.part-1.avi\n");
    // clang-format on
}

void TestFrontPartialRecordText::brokenRecords()
{
    QFETCH(QByteArray, text);
    // A broken text gives no record at all rather than one filled in part, so a caller cannot act
    // on half the facts.
    QVERIFY(!parseRecord(text.toStdString()));
}

QTEST_GUILESS_MAIN(TestFrontPartialRecordText)
#include "tst_frontpartialrecordtext.moc"
