// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLETERMINAL_H
#define CONSOLETERMINAL_H

#include <string>

// What the front's console is, where the systems differ.

// Whether the front's messages (standard error) go to a terminal a person
// watches, rather than to a pipe or a file.
bool errorIsTerminal();

// The terminal's width in columns; 80 when it does not say.
int terminalWidth();

// Whether what the front writes goes out as UTF-8 (see writesUtf8): a
// terminal takes it when the locale's character set is UTF-8 (LC_ALL,
// LC_CTYPE, LANG, as setlocale(LC_CTYPE, "") reads them), a Windows console
// when its output code page is. Asked once.
bool consoleWritesUtf8();

// Writes text to the console (standard error) at once, in the console's
// encoding (see consoleText).
void writeToConsole(const std::string &text);

// Sets the console window's title, where the terminal takes one.
void showTitle(const std::string &text);

// Whether the console window is the front's own, made for it, which closes
// when the front ends; a console the user opened is shared with a shell.
// Asked at the start, before FFmpeg or anything else joins the console.
bool consoleIsOwn();

// After the last line, in a console of the front's own: waits for Enter so
// that the user can read what it says.
void holdConsole();

#endif
