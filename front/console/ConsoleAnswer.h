// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLEANSWER_H
#define CONSOLEANSWER_H

#include <string>

// Reads a line the user types at the console; false at its end, or when a
// stop signal (Ctrl+C) came first or comes while it waits.
bool readAnswer(std::string &line);

// Whether FFmpeg's "Overwrite? [y/N]" can reach a person: input from a
// terminal, not a file, pipe or the null device.
bool consoleCanAnswer();

#endif
