// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleView.h"

#include <cstdio>
#include <cstdlib>

#include "console/ConsoleHeader.h"
#include "console/ConsoleTerminal.h"
#include "console/ProgressText.h"
#include "VisibleText.h"

namespace {

// FFmpeg's last lines kept for a failure that none of its errors explained.
constexpr std::size_t KeptLines = 4;

void write(const std::string &text)
{
    writeToConsole(text);
}

bool fullReportAsked()
{
    const char *value = std::getenv(FullReportVariable);
    return value && *value && std::string(value) != "0";
}

}  // namespace

ConsoleView::ConsoleView(bool conversion, std::optional<double> sourceSeconds, bool keyboard,
                         std::optional<double> pictureRate)
    : m_fullReport(!conversion || fullReportAsked())
    , m_keyboard(keyboard)
    , m_terminal(errorIsTerminal())
    , m_sourceSeconds(sourceSeconds)
    , m_progress(pictureRate)
{}

std::vector<std::string> ConsoleView::encoderOptions(const std::string &progressTarget) const
{
    if (m_fullReport)
        return {};
    return {"-nostats", "-loglevel", "level+info", "-progress", progressTarget};
}

void ConsoleView::showHeader(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        writeLine(line);
}

// The line end of the view's last line waits for what comes next, so that
// the title can be set on that line, before the front's last line: the last
// line stays the last thing on the console.
void ConsoleView::endLastLine()
{
    if (m_lineOpen)
        write("\n");
    m_lineOpen = false;
}

void ConsoleView::runStarting()
{
    if (!m_fullReport)
        writeLine(messagesNote(m_keyboard));
}

void ConsoleView::takeMessage(const std::string &line, const MessageLine &message, char end)
{
    if (m_fullReport) {
        // FFmpeg's report as it is, but nothing in it can drive the terminal.
        endLastLine();
        write(visibleText(line));
        if (end == '\r')
            write("\r");
        m_lineOpen = true;
        return;
    }
    if (!shownAsItComes(message)) {
        if (!message.text.empty()) {
            m_lastLines.push_back(message.text);
            if (m_lastLines.size() > KeptLines)
                m_lastLines.pop_front();
        }
        return;
    }
    if (message.text.empty())
        return;
    m_shownProblem = true;
    writeLine(visibleText(message.text));
}

// A line of its own, above the progress line, which is then drawn again.
void ConsoleView::writeLine(const std::string &line)
{
    const bool hadProgress = m_shownWidth > 0;
    clearProgress();
    endLastLine();
    write(line);
    m_lineOpen = true;
    if (hadProgress)
        drawProgress(false);
}

void ConsoleView::takeProgress(const char *bytes, std::size_t count)
{
    if (m_progress.take(bytes, count) && !m_progress.current().ended)
        drawProgress(false);
}

void ConsoleView::drawProgress(bool finished)
{
    const EncoderProgress &progress = m_progress.current();
    if (!m_terminal) {
        if (const auto line = plainProgressLine(progress, m_sourceSeconds, finished, m_plainStep))
            writeLine(*line);
        return;
    }
    endLastLine();
    std::string line = progressLine(progress, m_sourceSeconds, finished, terminalWidth());
    const std::size_t width = line.size();
    if (width < m_shownWidth)
        line += std::string(m_shownWidth - width, ' ');
    write("\r" + line);
    m_shownWidth = std::max<std::size_t>(width, 1);

    const auto percent = percentDone(progress, m_sourceSeconds, finished);
    const std::string howFar = percent ? std::to_string(*percent) + " %"
                                       : clockText(progress.positionSeconds.value_or(0.0));
    const std::string title = titleText(RunState::Converting, howFar);
    if (title != m_title && !finished) {
        m_title = title;
        showTitle(title);
    }
}

void ConsoleView::clearProgress()
{
    if (m_shownWidth == 0)
        return;
    write("\r" + std::string(m_shownWidth, ' ') + "\r");
    m_shownWidth = 0;
}

void ConsoleView::runEnded(bool good)
{
    if (m_fullReport)
        return;
    // A run stopped or failed on the way shows FFmpeg's last block, which
    // tells what was written in the end: its blocks on the way come only
    // every half second.
    if (good || m_progress.current().ended)
        drawProgress(good);
    if (m_shownWidth > 0)
        m_lineOpen = true;
    m_shownWidth = 0;
}

void ConsoleView::conclude(RunState state)
{
    if (state == RunState::Failed && !m_fullReport && !m_shownProblem) {
        for (const std::string &line : m_lastLines)
            writeLine(visibleText(line));
    }
    if (m_terminal)
        showTitle(titleText(state));
    endLastLine();
}
