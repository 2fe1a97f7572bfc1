/*
 * Checks the encoder's file before launching; a failed check is returned as it is, and the
 * launcher is never called.
 */
#include "Launcher.h"

#include "ConversionJob.h"

LaunchResult Convert(Launcher &launcher)
{
    return Convert(Job(), launcher);
}

LaunchResult Convert(const ConversionJob &job, Launcher &launcher)
{
    const EncoderCommand command = encoderCommand(job);
    const LaunchResult check = checkEncoder(command.encoderPath());
    if (check.status != LaunchResult::EncoderReady)
        return check;
    return launcher.launch(command);
}
