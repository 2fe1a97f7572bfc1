// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleAnswer.h"

#include <windows.h>

#include <cstdio>

bool readAnswer(std::string &line)
{
    char answer[256];
    if (!std::fgets(answer, sizeof(answer), stdin))
        return false;
    line = answer;
    return true;
}

bool consoleCanAnswer()
{
    // _isatty() would also say yes for NUL; only a console has a mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
