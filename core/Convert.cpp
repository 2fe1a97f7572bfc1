// SPDX-License-Identifier: GPL-3.0-or-later
#include "Launcher.h"

// Launches only when the encoder's file passes the check; otherwise returns the check's own
// result, with nothing started.
LaunchResult Convert(const ConversionJob &job, Launcher &launcher)
{
    const EncoderCommand command = encoderCommand(job);
    const LaunchResult check = checkEncoder(command.encoderPath());
    if (check.status != LaunchResult::EncoderReady)
        return check;
    return launcher.launch(command);
}
