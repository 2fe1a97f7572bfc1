#ifndef CONSOLELAUNCHER_H
#define CONSOLELAUNCHER_H

#include "Launcher.h"

// Starts the encoder detached, in a console of its own: on Windows a new
// console window; on Linux the user's terminal emulator when there is a
// desktop, otherwise directly, reading nothing from us.
class ConsoleLauncher : public Launcher
{
public:
    LaunchResult launch(const EncoderCommand &command) override;
};

#endif
