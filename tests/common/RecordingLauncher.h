// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDINGLAUNCHER_H
#define RECORDINGLAUNCHER_H

#include <mutex>
#include <vector>

#include "Launcher.h"

// Starts nothing; keeps every command it was handed. The window hands them
// over from threads of its own, so read them once the window said it is done.
class RecordingLauncher : public Launcher
{
public:
    LaunchResult launch(const EncoderCommand &command) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        commands.push_back(command);
        LaunchResult result;
        result.encoderPath = command.encoderPath();
        return result;
    }

    // How many it got so far, while more may be coming.
    std::size_t count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return commands.size();
    }

    std::vector<EncoderCommand> commands;

private:
    mutable std::mutex m_mutex;
};

#endif
