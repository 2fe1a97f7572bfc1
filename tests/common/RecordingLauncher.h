#ifndef RECORDINGLAUNCHER_H
#define RECORDINGLAUNCHER_H

#include <vector>

#include "Launcher.h"

// Starts nothing; keeps every command it was handed.
class RecordingLauncher : public Launcher
{
public:
    LaunchResult launch(const EncoderCommand &command) override
    {
        commands.push_back(command);
        LaunchResult result;
        result.encoderPath = command.encoderPath();
        return result;
    }

    std::vector<EncoderCommand> commands;
};

#endif
