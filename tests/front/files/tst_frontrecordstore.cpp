// SPDX-License-Identifier: GPL-3.0-or-later
// What both systems' stores of partial records share: the record files'
// names, tried in turn, and which records speak of the folder at hand.
#include <QtTest>

#include "files/PartialRecordStore.h"

class TestFrontRecordStore : public QObject
{
    Q_OBJECT

private slots:
    void writing_data();
    void writing();
    void forFolder_data();
    void forFolder();
};

void TestFrontRecordStore::writing_data()
{
    // clang-format off
    QTest::addColumn<int>("taken");     // how many names are taken already
    QTest::addColumn<bool>("whole");    // whether the file made is written whole
    QTest::addColumn<int>("tried");     // how many names were tried
    QTest::addColumn<QString>("path");  // the record's path

    QTest::newRow("first name") << 0 << true << 1 << "/r/partial-7-0";
    QTest::newRow("third name") << 2 << true << 3 << "/r/partial-7-2";
    QTest::newRow("not written whole") << 1 << false << 2 << "";
    QTest::newRow("every name taken") << 100 << true << 100 << "";
    // clang-format on
}

void TestFrontRecordStore::writing()
{
    QFETCH(int, taken);
    QFETCH(bool, whole);
    QFETCH(int, tried);
    QFETCH(QString, path);

    QStringList names;
    const std::string written = PartialRecordStore::writeRecord(7, [&](const std::string &name) {
        names << QString::fromStdString(name);
        PartialRecordStore::RecordWrite result;
        result.made = names.size() > taken;
        if (result.made && whole)
            result.path = "/r/" + name;
        return result;
    });
    QCOMPARE(names.size(), tried);
    QCOMPARE(names.first(), QString("partial-7-0"));
    QCOMPARE(QString::fromStdString(written), path);
}

void TestFrontRecordStore::forFolder_data()
{
    // clang-format off
    QTest::addColumn<QString>("boot");        // the boot now
    QTest::addColumn<quint64>("folderInode");  // the folder at hand, on device 5
    QTest::addColumn<bool>("broken");         // the text is not a record
    QTest::addColumn<bool>("looked");         // the record is looked at

    QTest::newRow("this boot, this folder") << "b1" << quint64(9) << false << true;
    QTest::newRow("this boot, another folder") << "b1" << quint64(8) << false << false;
    QTest::newRow("another boot, another folder") << "b2" << quint64(8) << false << true;
    QTest::newRow("not a record") << "b1" << quint64(9) << true << false;
    // clang-format on
}

void TestFrontRecordStore::forFolder()
{
    QFETCH(QString, boot);
    QFETCH(quint64, folderInode);
    QFETCH(bool, broken);
    QFETCH(bool, looked);

    const PartialRecord record =
        PartialRecordStore::recordOf("b1", 12, 34, {5, 9}, {5, 77}, "output.part-12.avi");
    const std::string text = broken ? std::string("boot b1\n") : recordText(record);
    const std::optional<PartialRecord> read =
        PartialRecordStore::recordForFolder(text, boot.toStdString(), {5, folderInode});
    QCOMPARE(read.has_value(), looked);
    if (read) {
        QCOMPARE(read->pid, 12LL);
        QCOMPARE(read->startTicks, 34ULL);
        QCOMPARE(read->fileInode, 77ULL);
        QCOMPARE(QString::fromStdString(read->name), QString("output.part-12.avi"));
    }
}

QTEST_APPLESS_MAIN(TestFrontRecordStore)
#include "tst_frontrecordstore.moc"
