// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OutputFile.h"

// Builds the file names and words OutputFile uses on both systems, without touching the disk.
// partialName and besideName only make up the text to insert; withBeforeEnding puts it before the
// last dot, so the ending stays last. tryNumbers drives the search for a free name through a
// callback.
std::string OutputFile::withBeforeEnding(const std::string &name, const std::string &insert)
{
    const std::string::size_type dot = name.find_last_of('.');
    // A dot at 0 starts a hidden name: ".avi" becomes ".avi-new".
    if (dot == std::string::npos || dot == 0)
        return name + insert;
    return name.substr(0, dot) + insert + name.substr(dot);
}

std::string OutputFile::partialName(const std::string &name, long long pid, int attempt)
{
    return withBeforeEnding(name, ".part-" + std::to_string(pid)
                                      + (attempt ? "-" + std::to_string(attempt) : std::string()));
}

std::string OutputFile::besideName(const std::string &name, int number)
{
    return withBeforeEnding(name,
                            "-new" + (number > 1 ? "-" + std::to_string(number) : std::string()));
}

std::string OutputFile::kindText(bool link, char type)
{
    const std::string thing = type == 'd'                  ? "a folder"
                              : type == 'p'                ? "a FIFO (a named pipe)"
                              : type == 'c' || type == 'b' ? "a device"
                              : type == 's'                ? "a socket"
                              : type == 'n'                ? "nothing"
                                                           : "something that is not a file";
    return link ? "a link to " + thing : thing;
}

void OutputFile::tryNumbers(int first, int end, const std::function<bool(int)> &tried)
{
    // The callback does the work in the condition. The loop ends alike on success and when the
    // numbers run out, so the callback must record which it was.
    for (int number = first; number < end && tried(number); ++number) {
    }
}
