// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleTerminal.h"

#include <cstdio>
#include <cstdlib>

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/ConsoleText.h"
#include "console/TerminalTitle.h"

bool errorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

int terminalWidth()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// The locale of the environment is asked on the side, as setlocale(LC_CTYPE,
// "") would read it: the front's own stays "C" for everything else it does.
// A locale that is not installed is the C locale, as it is for setlocale.
bool consoleWritesUtf8()
{
    static const bool utf8 = [] {
        std::string codeset = "ANSI_X3.4-1968";
        if (const locale_t environment = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
            codeset = nl_langinfo_l(CODESET, environment);
            freelocale(environment);
        }
        return writesUtf8(errorIsTerminal(), codesetIsUtf8(codeset));
    }();
    return utf8;
}

void writeToConsole(const std::string &text)
{
    std::fputs(consoleText(text, consoleWritesUtf8()).c_str(), stderr);
    std::fflush(stderr);
}

void showTitle(const std::string &text)
{
    const char *term = std::getenv("TERM");
    if (!term || !terminalTakesTitle(term))
        return;
    writeToConsole(titleSequence(text));
}

// The terminal's script holds the window with its own "Press Enter".
bool consoleIsOwn()
{
    return false;
}

void holdConsole() {}
