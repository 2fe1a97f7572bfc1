// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOUNDENDING_H
#define SOUNDENDING_H

#include <string>

// How the sound's own FFmpeg ended (see SoundApart), as the process runner
// saw it.
struct SoundEnding
{
    bool exited = true;  // status is its exit status; else the signal that ended it
    int status = 0;
    // The front ended it, as the picture's FFmpeg was gone first.
    bool endedByFront = false;
    // The picture's FFmpeg stopped reading (POSIX: SIGPIPE), as after a stop.
    bool pipeClosed = false;
    // The last line it wrote to its standard error, where only errors go.
    std::string lastLine;
};

// Why the sound failed by itself, for the last line: empty when it did not,
// as it finished, or was ended by the front or by the picture's end.
std::string soundProblemOf(const SoundEnding &ending);

#endif
