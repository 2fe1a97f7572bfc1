// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLEVIEW_H
#define CONSOLEVIEW_H

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "encoder/MessageReader.h"
#include "encoder/ProgressReader.h"
#include "console/TerminalTitle.h"

// What the user sees of a conversion in the console: the header, one
// progress line written over in place with the window's title following
// it, FFmpeg's warnings and errors as they come, and the last line. Output
// that is not a terminal gets plain lines, without carriage returns or
// escape sequences. With the full report asked for, or for a run that is
// no conversion, FFmpeg's messages pass as they are.
class ConsoleView
{
public:
    // keyboard: the user's keys reach FFmpeg. pictureRate: the frames per
    // second the conversion's picture is written at, when known, so that
    // the progress follows the picture (see ProgressReader).
    ConsoleView(bool conversion, std::optional<double> sourceSeconds, bool keyboard,
                std::optional<double> pictureRate = std::nullopt);

    bool showsFullReport() const { return m_fullReport; }
    // The video converted, as FFmpeg's last progress told it; empty when it
    // did not tell.
    std::optional<double> convertedSeconds() const { return m_progress.current().positionSeconds; }

    // The options that make FFmpeg write what this view reads: its progress
    // to progressTarget, its messages tagged with their level.
    std::vector<std::string> encoderOptions(const std::string &progressTarget) const;

    void showHeader(const std::vector<std::string> &lines);
    // FFmpeg starts: says what of its messages is shown.
    void runStarting();
    // A line of FFmpeg's standard error, as the run's report read it: the
    // line as it came, its message, and the character that ended it.
    void takeMessage(const std::string &line, const MessageLine &message, char end);
    // FFmpeg's progress, in pieces as it comes.
    void takeProgress(const char *bytes, std::size_t count);
    // FFmpeg has ended: finishes the progress line, at 100 % after a good
    // end, else where FFmpeg's last block left it, so that the line's last
    // word agrees with what the output holds.
    void runEnded(bool good);
    // Before the front's last line: after a failure, the last of FFmpeg's
    // lines if none of its errors was shown; the title tells the end.
    void conclude(RunState state);
    // Before a line of the front's own.
    void endLastLine();

private:
    void writeLine(const std::string &line);
    void drawProgress(bool finished);
    void clearProgress();

    bool m_fullReport;
    bool m_keyboard;
    bool m_terminal;
    std::optional<double> m_sourceSeconds;
    ProgressReader m_progress;
    // The progress line now on the terminal, to be written over: its
    // bytes are its columns, as the line is ASCII in any console.
    std::size_t m_shownWidth = 0;
    // The last line written waits for its line end.
    bool m_lineOpen = false;
    int m_plainStep = 0;
    std::string m_title;
    bool m_shownProblem = false;
    std::deque<std::string> m_lastLines;
};

#endif
