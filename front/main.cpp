// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder front: the program starts "ffmpeg" from its own folder with
// options in the classic dialect it was written for. This small program sits
// there under that name, translates the options, and hands the work to the
// FFmpeg installed on the system; run/Conversion.h tells the steps.
//
// A conversion never writes into an output.avi that is there: FFmpeg writes
// a fresh file beside it, which replaces output.avi only when the run ended
// well, or was stopped by the user (Ctrl+C, q) after the user's yes.
//
// Exit status: FFmpeg's own; 128 + the signal that ended FFmpeg or stopped
// the front (130 for Ctrl+C); 1 when the front refused the conversion; 127
// when no FFmpeg was found; 126 when the front finds it was started by itself.

#include "console/ConsoleTerminal.h"
#include "run/Conversion.h"

int main(int argc, char **argv)
{
    // Asked before FFmpeg or anything else joins the console.
    const bool ownConsole = consoleIsOwn();
    int status = 0;
    {
        // The folder is unlocked and the partial gone before the console
        // waits for the user.
        Conversion conversion(argc, argv);
        status = conversion.run();
    }
    if (ownConsole)
        holdConsole();
    return status;
}
