#include "console/ConsoleTerminal.h"

#include <cstdio>
#include <cstdlib>

#include <sys/ioctl.h>
#include <unistd.h>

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

void showTitle(const std::string &text)
{
    const char *term = std::getenv("TERM");
    if (!term || !terminalTakesTitle(term))
        return;
    std::fputs(titleSequence(text).c_str(), stderr);
    std::fflush(stderr);
}

// The terminal's script holds the window with its own "Press Enter".
bool consoleIsOwn()
{
    return false;
}

void holdConsole() {}
