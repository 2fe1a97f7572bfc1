#include "Launcher.h"

#include "ConversionJob.h"

LaunchResult Convert(Launcher &launcher)
{
    const EncoderCommand command = encoderCommand(Job());
    const LaunchResult check = checkEncoder(command.encoderPath());
    if (check.status != LaunchResult::EncoderReady)
        return check;
    return launcher.launch(command);
}
