// Whether a later run may remove a named partial it finds recorded: only a
// gone front's own file, still the very same, in the same boot.
#include <QtTest>

#include "files/PartialRecordText.h"

Q_DECLARE_METATYPE(PartialNow)
Q_DECLARE_METATYPE(StaleVerdict)

namespace {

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
    return record;
}

PartialNow found(const char *boot, std::optional<unsigned long long> start,
                 std::optional<std::pair<unsigned long long, unsigned long long>> file)
{
    PartialNow now;
    now.bootId = boot;
    now.startTicksOfPid = start;
    now.file = file;
    return now;
}

} // namespace

class TestFrontPartialRecordText : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void textRoundTrip();
    void brokenRecords_data();
    void brokenRecords();
};

void TestFrontPartialRecordText::verdict_data()
{
    QTest::addColumn<PartialNow>("now");
    QTest::addColumn<StaleVerdict>("expected");

    const std::pair<unsigned long long, unsigned long long> same{40, 5};
    QTest::newRow("front gone, the name holds its file") << found("boot-a", {}, same) << StaleVerdict::RemoveFile;
    QTest::newRow("front running") << found("boot-a", 9000, same) << StaleVerdict::CreatorRuns;
    QTest::newRow("its number taken by another process") << found("boot-a", 9001, same) << StaleVerdict::RemoveFile;
    QTest::newRow("front gone, another file under the name")
        << found("boot-a", {}, std::make_pair(40ULL, 6ULL)) << StaleVerdict::DropRecordOnly;
    QTest::newRow("front gone, same number on another device")
        << found("boot-a", {}, std::make_pair(41ULL, 5ULL)) << StaleVerdict::DropRecordOnly;
    QTest::newRow("front gone, nothing under the name") << found("boot-a", {}, {}) << StaleVerdict::DropRecordOnly;
    QTest::newRow("restarted since, same numbers") << found("boot-b", {}, same) << StaleVerdict::DropRecordOnly;
    QTest::newRow("restarted since, same process start")
        << found("boot-b", 9000, same) << StaleVerdict::DropRecordOnly;
}

void TestFrontPartialRecordText::verdict()
{
    QFETCH(PartialNow, now);
    QFETCH(StaleVerdict, expected);
    QCOMPARE(staleVerdict(recorded(), now), expected);
}

void TestFrontPartialRecordText::textRoundTrip()
{
    PartialRecord record = recorded();
    record.name = "my holiday.part-4242.avi";
    const std::optional<PartialRecord> read = parseRecord(recordText(record));
    QVERIFY(read);
    QCOMPARE(read->bootId, std::string("boot-a"));
    QCOMPARE(read->pid, 4242LL);
    QCOMPARE(read->startTicks, 9000ULL);
    QCOMPARE(read->folderDevice, 40ULL);
    QCOMPARE(read->folderInode, 4ULL);
    QCOMPARE(read->fileDevice, 40ULL);
    QCOMPARE(read->fileInode, 5ULL);
    QCOMPARE(read->name, std::string("my holiday.part-4242.avi"));
}

void TestFrontPartialRecordText::brokenRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray head = "boot b\npid 1\nstart 2\nfolder 3 4\nfile 5 6\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("boot b\npid 1\nstart 2\n");
    QTest::newRow("no name") << head + "name \n";
    QTest::newRow("a name with a slash") << head + "name ../output.avi\n";
    QTest::newRow("the folder itself") << head + "name ..\n";
    QTest::newRow("keys out of order") << QByteArray("pid 1\nboot b\nstart 2\nfolder 3 4\nfile 5 6\nname x\n");
    QTest::newRow("no process number") << QByteArray("boot b\npid 0\nstart 2\nfolder 3 4\nfile 5 6\nname x\n");
}

void TestFrontPartialRecordText::brokenRecords()
{
    QFETCH(QByteArray, text);
    QVERIFY(!parseRecord(text.toStdString()));
}

QTEST_GUILESS_MAIN(TestFrontPartialRecordText)
#include "tst_frontpartialrecordtext.moc"
