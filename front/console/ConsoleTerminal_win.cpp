// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleTerminal.h"

#include <cstdio>

#include <windows.h>

#include "console/ConsoleText.h"
#include "system/SystemStrings.h"

namespace {

// The words the program's Linux terminal script uses to hold its window.
constexpr const char *CloseConsolePrompt = "Press Enter to close this window";

BOOL WINAPI ignoreCtrlC(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

bool errorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int terminalWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

// The bytes the front writes are read in the console's output code page.
bool consoleWritesUtf8()
{
    static const bool utf8 = writesUtf8(errorIsTerminal(), codePageIsUtf8(GetConsoleOutputCP()));
    return utf8;
}

void writeToConsole(const std::string &text)
{
    std::fputs(consoleText(text, consoleWritesUtf8()).c_str(), stderr);
    std::fflush(stderr);
}

// The title goes as UTF-16, whatever the code page: it keeps its dash.
void showTitle(const std::string &text)
{
    SetConsoleTitleW(toWide(text).c_str());
}

bool consoleIsOwn()
{
    // A console that only the front is attached to was made for it.
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void holdConsole()
{
    DWORD mode = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleMode(input, &mode))
        return;
    // A Ctrl+C now only answers the prompt, as Enter does.
    SetConsoleCtrlHandler(ignoreCtrlC, TRUE);
    std::fprintf(stderr, "%s", CloseConsolePrompt);
    std::fflush(stderr);
    FlushConsoleInputBuffer(input);
    wchar_t answer[64];
    DWORD read = 0;
    ReadConsoleW(input, answer, 64, &read, nullptr);
}
