// What a terminal is sent of a name from outside.

#include <QtTest>

#include "VisibleText.h"

class TestVisibleText : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
};

void TestVisibleText::shown_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QByteArray("holiday 2024.mp4") << QByteArray("holiday 2024.mp4");
    QTest::newRow("other languages") << QByteArray("f\xC3\xA9te \xE5\xA4\x8F \xF0\x9F\x8E\xA5.mp4")
                                     << QByteArray("f\xC3\xA9te \xE5\xA4\x8F \xF0\x9F\x8E\xA5.mp4");
    QTest::newRow("terminal query") << QByteArray("a\x1B[cb.mp4") << QByteArray("a\\x1B[cb.mp4");
    QTest::newRow("title sequence") << QByteArray("\x1B]0;owned\x07") << QByteArray("\\x1B]0;owned\\x07");
    QTest::newRow("line ends and tab") << QByteArray("a\rb\nc\td") << QByteArray("a\\x0Db\\x0Ac\\x09d");
    QTest::newRow("delete") << QByteArray("a\x7F") << QByteArray("a\\x7F");
    QTest::newRow("C1 CSI in UTF-8") << QByteArray("a\xC2\x9B" "c") << QByteArray("a\\xC2\\x9Bc");
    QTest::newRow("raw 8-bit CSI") << QByteArray("a\x9B" "c") << QByteArray("a\\x9Bc");
    QTest::newRow("Latin-1 name") << QByteArray("bad\xFF" "dir") << QByteArray("bad\\xFFdir");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray("\\xC0\\xAF");
    QTest::newRow("cut short at the end") << QByteArray("a\xE5\xA4") << QByteArray("a\\xE5\\xA4");
    QTest::newRow("no-break space stays") << QByteArray("a\xC2\xA0" "b") << QByteArray("a\xC2\xA0" "b");
}

void TestVisibleText::shown()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(visibleText(text.toStdString())), expected);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_frontvisibletext.moc"
