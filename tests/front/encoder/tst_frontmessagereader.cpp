// SPDX-License-Identifier: GPL-3.0-or-later
// The levels of FFmpeg's messages, read from its level tags, and which are
// shown as they come.

#include <QtTest>

#include "encoder/MessageReader.h"

// Checks the level and text a MessageReader gives for each line, and whether shownAsItComes()
// would show it. A line without a tag takes the level of the line before it, so the lines of a row
// go through one reader in order. Level and text are joined into one string per line and compared
// as a list.
class TestMessageReader : public QObject
{
    Q_OBJECT

private slots:
    void messageLevels_data();
    void messageLevels();
};

void TestMessageReader::messageLevels_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("read");  // "level|text": E, W, I or ? for unknown

    // The level tag is cut from the text while the context before it stays. The untagged Duration
    // line belongs to the [info] message above it.
    QTest::newRow("a failed run")
        << QStringList{"[info] Input #0, avi, from 'n.avi':", "  Duration: 00:01:00.00",
                       "[avi @ 0x55d1] [warning] Format avi detected only with low score",
                       "[error] n.avi: Invalid data found", "[info] Conversion failed!"}
        << QStringList{"I|Input #0, avi, from 'n.avi':", "I|  Duration: 00:01:00.00",
                       "W|[avi @ 0x55d1] Format avi detected only with low score",
                       "E|n.avi: Invalid data found", "I|Conversion failed!"};
    // The level holds until the next tag: [info] replaces the error's level even with no text
    // after it, and the lines that follow stay at I.
    QTest::newRow("a message of several lines is tagged once")
        << QStringList{"[error] first", "[info] ", "", "[q] command received. Exiting.", ""}
        << QStringList{"E|first", "I|", "I|", "I|[q] command received. Exiting.", "I|"};
    // Levels without a letter of their own fall in with the nearest: fatal reads as E and debug as
    // I.
    QTest::newRow("two speakers, fatal")
        << QStringList{"[out @ 0x1] [mpeg4 @ 0x2] [fatal] cannot go on", "[debug] x"}
        << QStringList{"E|[out @ 0x1] [mpeg4 @ 0x2] cannot go on", "I|x"};
    // With no tag seen so far the level is unknown, and such lines are shown rather than held
    // back.
    QTest::newRow("the user's own -loglevel: no tags, all shown")
        << QStringList{"Input #0", "[mp3 @ 0x1] Estimating duration"}
        << QStringList{"?|Input #0", "?|[mp3 @ 0x1] Estimating duration"};
    QTest::newRow("a tag only at the start of the message counts")
        << QStringList{"[info] Metadata:", "    title : [error] in a tag"}
        << QStringList{"I|Metadata:", "I|    title : [error] in a tag"};
    // clang-format on
}

void TestMessageReader::messageLevels()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, read);

    // Indexed by the level's value, so the order must follow the enum: unknown, error, warning,
    // info.
    const char levels[] = {'?', 'E', 'W', 'I'};
    MessageReader reader;
    QStringList said;
    for (const QString &line : lines) {
        const MessageLine message = reader.read(line.toStdString());
        said << QString(levels[message.level]) + "|" + QString::fromStdString(message.text);
        QCOMPARE(shownAsItComes(message), message.level != MessageLine::Info);
    }
    QCOMPARE(said, read);
}

QTEST_APPLESS_MAIN(TestMessageReader)
#include "tst_frontmessagereader.moc"
