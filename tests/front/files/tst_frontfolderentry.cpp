// SPDX-License-Identifier: GPL-3.0-or-later
// Which entry of a folder a name leads to, where the folder may find a name
// under another case: two spellings are one file when they lead to one entry.
#include <QtTest>

#include "files/FolderEntry.h"

class TestFrontFolderEntry : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
};

void TestFrontFolderEntry::entries_data()
{
    // clang-format off
    // Names are bytes, as the folder lists them: UTF-8 here, but for one.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("listing");
    QTest::addColumn<QByteArray>("entry");  // empty: none

    QTest::newRow("listed as spelled")
        << QByteArray("output.avi") << QByteArrayList{"OUTPUT.AVI", "output.avi"}
        << QByteArray("output.avi");
    QTest::newRow("listed in capitals")
        << QByteArray("output.avi") << QByteArrayList{"a.mp4", "OUTPUT.AVI"}
        << QByteArray("OUTPUT.AVI");
    QTest::newRow("listed mixed") << QByteArray("OUTPUT.AVI") << QByteArrayList{"Output.Avi"}
                                  << QByteArray("Output.Avi");
    QTest::newRow("not listed") << QByteArray("output.avi")
                                << QByteArrayList{"output.avi.bak", "outputavi"} << QByteArray();
    QTest::newRow("two others but for case")
        << QByteArray("output.avi") << QByteArrayList{"OUTPUT.AVI", "Output.avi"} << QByteArray();
    QTest::newRow("Latin letters")
        << QByteArray("\xc3\x89T\xc3\x89.avi") << QByteArrayList{"\xc3\xa9t\xc3\xa9.avi"}
        << QByteArray("\xc3\xa9t\xc3\xa9.avi");
    QTest::newRow("Cyrillic letters")
        << QByteArray("\xd0\xa4\xd0\x98.avi") << QByteArrayList{"\xd1\x84\xd0\xb8.avi"}
        << QByteArray("\xd1\x84\xd0\xb8.avi");
    QTest::newRow("a letter and its accented one differ")
        << QByteArray("ete.avi") << QByteArrayList{"\xc3\xa9t\xc3\xa9.avi"} << QByteArray();
    QTest::newRow("a lone byte equals only itself")
        << QByteArray("a\xff.avi") << QByteArrayList{"A\xfe.avi", "A\xff.avi"}
        << QByteArray("A\xff.avi");
    // clang-format on
}

void TestFrontFolderEntry::entries()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, listing);
    QFETCH(QByteArray, entry);

    std::vector<std::string> names;
    for (const QByteArray &listed : listing)
        names.push_back(listed.toStdString());
    const std::optional<std::string> found = entryNamed(name.toStdString(), names);
    QCOMPARE(found.has_value(), !entry.isEmpty());
    if (found)
        QCOMPARE(QByteArray::fromStdString(*found), entry);
}

QTEST_APPLESS_MAIN(TestFrontFolderEntry)
#include "tst_frontfolderentry.moc"
