// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title for each state of a run, and which terminals take one.

#include <QtTest>

#include "console/TerminalTitle.h"

// Checks the exact bytes that titleText and titleSequence together give for each state of a run,
// and which terminal names terminalTakesTitle accepts. Qt Test calls each test slot once for every
// row of the slot of the same name ending in _data, and the rows share no state. RunState is
// declared as a metatype because it is a column of the first table, and QFETCH reads columns back
// by type.
Q_DECLARE_METATYPE(RunState)

class TestTerminalTitle : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void titleTakenBy_data();
    void titleTakenBy();
};

void TestTerminalTitle::title_data()
{
    // clang-format off
    QTest::addColumn<RunState>("state");
    QTest::addColumn<QString>("howFar");
    QTest::addColumn<QByteArray>("sequence");

    // The title is followed by an en dash, the three UTF-8 bytes e2 80 93, so the expected value
    // has to be compared as bytes.
    QTest::newRow("converting") << RunState::Converting << "42 %"
                                << QByteArray("\x1b]0;42 % \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("length unknown")
        << RunState::Converting << "0:41"
        << QByteArray("\x1b]0;0:41 \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("done") << RunState::Done << ""
                          << QByteArray("\x1b]0;Done \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("stopped") << RunState::Stopped << ""
                             << QByteArray("\x1b]0;Stopped \xe2\x80\x93 Vexor Video Converter\x07");
    QTest::newRow("failed") << RunState::Failed << ""
                            << QByteArray("\x1b]0;Failed \xe2\x80\x93 Vexor Video Converter\x07");
    // The input is a, BEL, ESC, backslash, b. BEL alone or ESC with a backslash would end the
    // title early and leave the rest to the terminal as output. Both control characters must come
    // out as the visible text \x07 and \x1B, while the plain backslash stays as it is.
    QTest::newRow("nothing in the title can end it")
        << RunState::Converting << "a\x07\x1b\\b"
        << QByteArray("\x1b]0;a\\x07\\x1B\\b \xe2\x80\x93 Vexor Video Converter\x07");
    // clang-format on
}

void TestTerminalTitle::title()
{
    QFETCH(RunState, state);
    QFETCH(QString, howFar);
    QFETCH(QByteArray, sequence);
    QCOMPARE(QByteArray::fromStdString(titleSequence(titleText(state, howFar.toStdString()))),
             sequence);
}

void TestTerminalTitle::titleTakenBy_data()
{
    // clang-format off
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("takes");

    QTest::newRow("xterm") << "xterm" << true;
    QTest::newRow("xterm-256color") << "xterm-256color" << true;
    QTest::newRow("screen under tmux") << "screen.xterm-256color" << true;
    QTest::newRow("tmux") << "tmux-256color" << true;
    QTest::newRow("rxvt-unicode") << "rxvt-unicode-256color" << true;
    QTest::newRow("st") << "st-256color" << true;
    // The launcher's terminals (core/Terminals_unix.cpp) that do not call
    // themselves xterm or rxvt.
    QTest::newRow("kitty") << "xterm-kitty" << true;
    QTest::newRow("foot") << "foot" << true;
    QTest::newRow("foot, its own extra") << "foot-extra" << true;
    QTest::newRow("alacritty") << "alacritty" << true;
    QTest::newRow("Linux console") << "linux" << false;
    QTest::newRow("dumb") << "dumb" << false;
    QTest::newRow("vt100") << "vt100" << false;
    QTest::newRow("no TERM") << "" << false;
    // Begins with the same two letters as st-256color, so comparing only the start of the name
    // would wrongly accept it.
    QTest::newRow("a name that only starts like one") << "stupid" << false;
    // clang-format on
}

void TestTerminalTitle::titleTakenBy()
{
    QFETCH(QString, term);
    QFETCH(bool, takes);
    QCOMPARE(terminalTakesTitle(term.toStdString()), takes);
}

QTEST_APPLESS_MAIN(TestTerminalTitle)
#include "tst_frontterminaltitle.moc"
