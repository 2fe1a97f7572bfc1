#ifndef CONSOLETERMINAL_H
#define CONSOLETERMINAL_H

#include <string>

// What the front's console is, where the systems differ.

// Whether the front's messages (standard error) go to a terminal a person
// watches, rather than to a pipe or a file.
bool errorIsTerminal();

// The terminal's width in columns; 80 when it does not say.
int terminalWidth();

// Sets the console window's title, where the terminal takes one.
void showTitle(const std::string &text);

// After the last line: when the console window is the front's own, one
// that closes when the front ends, waits for Enter so that the user can
// read what it says. A console the user opened is left to the user.
void holdOwnConsole();

#endif
