// SPDX-License-Identifier: GPL-3.0-or-later
// What a terminal is sent of a name from outside.

#include <QtTest>

#include "VisibleText.h"

// Feeds byte strings to visibleText() and compares the result byte for byte. shown_data() fills a
// table with one input and one expected output per row, and QtTest runs shown() once for each row.
// The rows expect readable UTF-8 to pass unchanged, while control characters, malformed UTF-8 and
// characters that are invisible or change text direction come out as a backslash, an x and two hex
// digits for every byte.
class TestVisibleText : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
};

void TestVisibleText::shown_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QByteArray("holiday 2024.mp4") << QByteArray("holiday 2024.mp4");
    QTest::newRow("other languages") << QByteArray("f\xC3\xA9te \xE5\xA4\x8F \xF0\x9F\x8E\xA5.mp4")
                                     << QByteArray("f\xC3\xA9te \xE5\xA4\x8F \xF0\x9F\x8E\xA5.mp4");
    // In the expected column a doubled backslash is one real backslash, so the single ESC byte
    // becomes the four characters \x1B and the rest stays.
    QTest::newRow("terminal query") << QByteArray("a\x1B[cb.mp4") << QByteArray("a\\x1B[cb.mp4");
    QTest::newRow("title sequence") << QByteArray("\x1B]0;owned\x07") << QByteArray("\\x1B]0;owned\\x07");
    QTest::newRow("line ends and tab") << QByteArray("a\rb\nc\td") << QByteArray("a\\x0Db\\x0Ac\\x09d");
    QTest::newRow("delete") << QByteArray("a\x7F") << QByteArray("a\\x7F");
    // U+009B is valid UTF-8 but a control character, so both its bytes are written out. The
    // literal is split because a hex escape would otherwise swallow the c as another digit.
    QTest::newRow("C1 CSI in UTF-8") << QByteArray("a\xC2\x9B" "c") << QByteArray("a\\xC2\\x9Bc");
    QTest::newRow("raw 8-bit CSI") << QByteArray("a\x9B" "c") << QByteArray("a\\x9Bc");
    QTest::newRow("Latin-1 name") << QByteArray("bad\xFF" "dir") << QByteArray("bad\\xFFdir");
    // A lenient decoder would read these two bytes as 0x2F, a slash.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray("\\xC0\\xAF");
    // E5 announces three bytes and only two follow the a, so each is escaped alone.
    QTest::newRow("cut short at the end") << QByteArray("a\xE5\xA4") << QByteArray("a\\xE5\\xA4");
    QTest::newRow("no-break space stays") << QByteArray("a\xC2\xA0" "b") << QByteArray("a\xC2\xA0" "b");
    // What would turn the rest of the line around, or hide a letter.
    QTest::newRow("right-to-left override U+202E") << QByteArray("clip\u202Eiva.mp4")
                                                   << QByteArray("clip\\xE2\\x80\\xAEiva.mp4");
    QTest::newRow("left-to-right embedding U+202A") << QByteArray("a\u202Ab")
                                                    << QByteArray("a\\xE2\\x80\\xAAb");
    QTest::newRow("pop directional formatting U+202C") << QByteArray("a\u202C")
                                                       << QByteArray("a\\xE2\\x80\\xAC");
    QTest::newRow("isolates U+2066, U+2069") << QByteArray("\u2066a\u2069")
                                             << QByteArray("\\xE2\\x81\\xA6a\\xE2\\x81\\xA9");
    QTest::newRow("marks U+200E, U+200F") << QByteArray("a\u200E\u200F")
                                          << QByteArray("a\\xE2\\x80\\x8E\\xE2\\x80\\x8F");
    QTest::newRow("Arabic letter mark U+061C") << QByteArray("\xD8\xB3\u061C")
                                               << QByteArray("\xD8\xB3\\xD8\\x9C");
    QTest::newRow("zero width space, joiners U+200B..D")
        << QByteArray("a\u200B\u200C\u200D")
        << QByteArray("a\\xE2\\x80\\x8B\\xE2\\x80\\x8C\\xE2\\x80\\x8D");
    QTest::newRow("word joiner U+2060") << QByteArray("a\u2060") << QByteArray("a\\xE2\\x81\\xA0");
    QTest::newRow("byte order mark U+FEFF") << QByteArray("\uFEFFa") << QByteArray("\\xEF\\xBB\\xBFa");
    QTest::newRow("soft hyphen U+00AD") << QByteArray("a\u00ADb") << QByteArray("a\\xC2\\xADb");
    QTest::newRow("line separator U+2028") << QByteArray("a\u2028b") << QByteArray("a\\xE2\\x80\\xA8b");
    QTest::newRow("tag character U+E0041") << QByteArray("a\U000E0041")
                                           << QByteArray("a\\xF3\\xA0\\x81\\x81");
    // These sit directly outside the escaped ranges: U+2027 before U+2028, U+202F after U+202E,
    // U+2070 after U+206F. A range widened by one fails here.
    QTest::newRow("their neighbours stay: U+2027, U+202F, U+2070")
        << QByteArray("\u2027\u202F\u2070") << QByteArray("\u2027\u202F\u2070");
    // clang-format on
}

void TestVisibleText::shown()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(visibleText(text.toStdString())), expected);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_frontvisibletext.moc"
