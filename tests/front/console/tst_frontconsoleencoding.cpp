// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the console takes UTF-8, from what the locale or the Windows
// console says, and the text it gets when it does not: plain ASCII, the
// front's punctuation as its look-alikes, other bytes past 0x7F as \xNN.

#include <QtTest>

#include <algorithm>

#include "console/ConsoleText.h"
#include "console/TerminalTitle.h"

// Checks the console's choice of encoding in steps: what the codeset or code page says about
// UTF-8, whether UTF-8 is then written, and what the text becomes. Each _data slot fills a table,
// and Qt Test runs the slot of the same name once for each of its rows. The functions under test
// get all they need as arguments, so no locale, console or terminal has to be set up and the rows
// do not depend on one another.
class TestConsoleEncoding : public QObject
{
    Q_OBJECT

private slots:
    void codeset_data();
    void codeset();
    void codePage_data();
    void codePage();
    void writes_data();
    void writes();
    void text_data();
    void text();
    void invisible_data();
    void invisible();
};

// Case and the dash do not matter in the name, but the whole name does. An empty codeset counts as
// no UTF-8.
void TestConsoleEncoding::codeset_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("codeset");  // as nl_langinfo(CODESET) gives it
    QTest::addColumn<bool>("utf8");

    QTest::newRow("C.UTF-8, en_US.UTF-8 (glibc)") << QByteArray("UTF-8") << true;
    QTest::newRow("lower case, no dash") << QByteArray("utf8") << true;
    QTest::newRow("upper case, no dash") << QByteArray("UTF8") << true;
    QTest::newRow("lower case with dash") << QByteArray("utf-8") << true;
    QTest::newRow("C, POSIX, LANG unset") << QByteArray("ANSI_X3.4-1968") << false;
    QTest::newRow("US-ASCII") << QByteArray("US-ASCII") << false;
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << false;
    QTest::newRow("Latin-9") << QByteArray("ISO-8859-15") << false;
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << false;
    // A test for a leading "UTF" alone would wrongly accept this one.
    QTest::newRow("UTF-16 is no UTF-8") << QByteArray("UTF-16") << false;
    QTest::newRow("nothing said") << QByteArray("") << false;
    // clang-format on
}

void TestConsoleEncoding::codeset()
{
    QFETCH(QByteArray, codeset);
    QFETCH(bool, utf8);
    QCOMPARE(codesetIsUtf8(codeset.toStdString()), utf8);
}

// The number is passed in, so no Windows console is needed. 65000 stands next to the one accepted
// value and would catch a comparison by range.
void TestConsoleEncoding::codePage_data()
{
    // clang-format off
    QTest::addColumn<unsigned>("codePage");  // GetConsoleOutputCP()
    QTest::addColumn<bool>("utf8");

    QTest::newRow("65001, chcp 65001") << 65001u << true;
    QTest::newRow("437, United States OEM") << 437u << false;
    QTest::newRow("850, Western European OEM") << 850u << false;
    QTest::newRow("1252, Western ANSI") << 1252u << false;
    QTest::newRow("65000, UTF-7") << 65000u << false;
    QTest::newRow("0, no console") << 0u << false;
    // clang-format on
}

void TestConsoleEncoding::codePage()
{
    QFETCH(unsigned, codePage);
    QFETCH(bool, utf8);
    QCOMPARE(codePageIsUtf8(codePage), utf8);
}

// All four combinations: only a terminal without UTF-8 gets ASCII. A pipe or file gets UTF-8
// whatever the locale says.
void TestConsoleEncoding::writes_data()
{
    // clang-format off
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("takesUtf8");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("terminal, UTF-8 locale") << true << true << true;
    QTest::newRow("terminal, no UTF-8 locale") << true << false << false;
    QTest::newRow("pipe or file, UTF-8 locale") << false << true << true;
    QTest::newRow("pipe or file, no UTF-8 locale") << false << false << true;
    // clang-format on
}

void TestConsoleEncoding::writes()
{
    QFETCH(bool, terminal);
    QFETCH(bool, takesUtf8);
    QFETCH(bool, utf8);
    QCOMPARE(writesUtf8(terminal, takesUtf8), utf8);
}

// There is no column for a UTF-8 console because text() expects the input back unchanged there. A
// character that is escaped on both kinds of console therefore belongs in invisible_data().
void TestConsoleEncoding::text_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("ascii");  // for a console without UTF-8

    QTest::newRow("plain ASCII") << QByteArray("Written /w/output.avi: 12 bytes, 3.00 s.")
                                 << QByteArray("Written /w/output.avi: 12 bytes, 3.00 s.");
    // The input comes from titleText() itself, so punctuation added there without a look-alike
    // would turn up here as \xNN.
    QTest::newRow("the title's en dash")
        << QByteArray(titleText(RunState::Converting, "42 %").c_str())
        << QByteArray("42 % - Vexor Video Converter");
    // ESC and BEL frame the title sequence and must come through unchanged, or the terminal would
    // not take it as a title.
    QTest::newRow("the title sequence")
        << QByteArray(titleSequence(titleText(RunState::Done)).c_str())
        << QByteArray("\x1b]0;Done - Vexor Video Converter\x07");
    QTest::newRow("em dash, minus") << QByteArray("a \u2014 b \u2212 c") << QByteArray("a - b - c");
    QTest::newRow("ellipsis") << QByteArray("Converting\u2026") << QByteArray("Converting...");
    QTest::newRow("curved quotes") << QByteArray("\u201Cclip\u201D isn\u2019t \u2018here\u2019")
                                   << QByteArray("\"clip\" isn't 'here'");
    QTest::newRow("guillemets") << QByteArray("\u00ABclip\u00BB") << QByteArray("<<clip>>");
    QTest::newRow("arrows") << QByteArray("a.mp4 \u2192 b.avi \u2190 \u2194 \u21D2")
                            << QByteArray("a.mp4 -> b.avi <- <-> =>");
    // Each becomes one plain space, also the last: nothing is trimmed from the end.
    QTest::newRow("spaces that do not break")
        << QByteArray("42\u00A0%\u202F!\u2009") << QByteArray("42 % ! ");
    QTest::newRow("times, bullet") << QByteArray("320\u00D7240 \u2022") << QByteArray("320x240 *");
    // Characters of two, three and four bytes: each byte becomes four ASCII characters, so the two
    // of C3 A9 give eight.
    QTest::newRow("a name in other languages")
        << QByteArray("Source: /v/caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA5.mp4")
        << QByteArray(
               "Source: /v/caf\\xC3\\xA9 \\xE6\\x97\\xA5\\xE6\\x9C\\xAC \\xF0\\x9F\\x8E\\xA5.mp4");
    // A backslash is not escaped itself, so text whose bytes were already made visible is not
    // changed a second time.
    QTest::newRow("a Latin-1 letter made visible stays")
        << QByteArray("bad\\xFFdir") << QByteArray("bad\\xFFdir");
    // FF can never occur in UTF-8, and E2 80 is a three-byte character cut short by the end of the
    // text. Such bytes are shown one by one, without waiting for a third.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("a\xFF\xE2\x80") << QByteArray("a\\xFF\\xE2\\x80");
    // Controls are below 0x80 and are left alone: the progress line needs its \r and the title its
    // ESC and BEL.
    QTest::newRow("controls pass") << QByteArray("\r[###---]  42 %\x1b]0;x\x07\n")
                                   << QByteArray("\r[###---]  42 %\x1b]0;x\x07\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // clang-format on
}

void TestConsoleEncoding::text()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, ascii);
    const std::string shown = consoleText(text.toStdString(), false);
    QCOMPARE(QByteArray::fromStdString(shown), ascii);
    // Checked apart from the expected column, so a row that itself expects a byte past 0x7F fails
    // too. Without the cast such a byte would be negative where char is signed, and would pass as
    // less than 0x80.
    QVERIFY(std::all_of(shown.begin(), shown.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    // A console that takes UTF-8 gets the text as it is.
    QCOMPARE(QByteArray::fromStdString(consoleText(text.toStdString(), true)), text);
}

// A character that would turn the rest of the line around or hide a letter
// is shown as its bytes on every console, UTF-8 or not.
void TestConsoleEncoding::invisible_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("utf8");  // for a console that takes UTF-8
    QTest::addColumn<QByteArray>("ascii");

    QTest::newRow("right-to-left override")
        << QByteArray("Source: /v/clip\u202Eiva.mp4") << QByteArray("Source: /v/clip\\xE2\\x80\\xAEiva.mp4")
        << QByteArray("Source: /v/clip\\xE2\\x80\\xAEiva.mp4");
    // On a UTF-8 console the accented letter stays and only the three format characters become
    // bytes; in ASCII the letter is escaped as well.
    QTest::newRow("isolate, pop, zero width space among letters")
        << QByteArray("caf\xC3\xA9\u2067x\u2069\u200B")
        << QByteArray("caf\xC3\xA9\\xE2\\x81\\xA7x\\xE2\\x81\\xA9\\xE2\\x80\\x8B")
        << QByteArray("caf\\xC3\\xA9\\xE2\\x81\\xA7x\\xE2\\x81\\xA9\\xE2\\x80\\x8B");
    // U+061C is D8 9C and the letter before it D8 B3: they share their first byte, so the whole
    // character has to be judged.
    QTest::newRow("Arabic letter mark, byte order mark")
        << QByteArray("\xD8\xB3\u061C\uFEFF") << QByteArray("\xD8\xB3\\xD8\\x9C\\xEF\\xBB\\xBF")
        << QByteArray("\\xD8\\xB3\\xD8\\x9C\\xEF\\xBB\\xBF");
    // U+202F comes right after U+202E, the override in the first row; a range one too long would
    // escape it.
    QTest::newRow("the front's narrow no-break space is no format character")
        << QByteArray("42\u202F%") << QByteArray("42\u202F%") << QByteArray("42 %");
    // clang-format on
}

void TestConsoleEncoding::invisible()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, ascii);
    QCOMPARE(QByteArray::fromStdString(consoleText(text.toStdString(), true)), utf8);
    QCOMPARE(QByteArray::fromStdString(consoleText(text.toStdString(), false)), ascii);
}

// Runs the tests without an application object. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestConsoleEncoding)
#include "tst_frontconsoleencoding.moc"
