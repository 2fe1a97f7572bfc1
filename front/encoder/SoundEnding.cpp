// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SoundEnding.h"

// Words a failure of the sound's FFmpeg, and returns nothing for endings that are not its own
// fault: status 1 with last line "x" gives "FFmpeg exited with status 1 (x)."
std::string soundProblemOf(const SoundEnding &ending)
{
    if (ending.endedByFront || ending.pipeClosed || (ending.exited && ending.status == 0))
        return {};
    std::string problem = ending.exited
                              ? "FFmpeg exited with status " + std::to_string(ending.status)
                              : "FFmpeg was ended by signal " + std::to_string(ending.status);
    return problem + (ending.lastLine.empty() ? "." : " (" + ending.lastLine + ").");
}
