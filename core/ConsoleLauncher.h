// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLELAUNCHER_H
#define CONSOLELAUNCHER_H

#include <chrono>

#include "Launcher.h"

// Starts the encoder detached, in a console of its own: on Windows a new
// console window; on Linux the user's terminal emulator when there is a
// desktop, otherwise directly, reading nothing from us.
class ConsoleLauncher : public Launcher
{
public:
    // How long a terminal has to show the console unless told otherwise: a
    // loaded machine may take a few seconds to open a window.
    static constexpr std::chrono::milliseconds DefaultConsoleStartAllowed{6000};

    // consoleStartAllowed is how long each terminal tried has to show the
    // console before the next is tried (Linux; Windows opens the console
    // itself); tests of terminals that show none give less.
    explicit ConsoleLauncher(
        std::chrono::milliseconds consoleStartAllowed = DefaultConsoleStartAllowed)
        : m_consoleStartAllowed(consoleStartAllowed)
    {}

    LaunchResult launch(const EncoderCommand &command) override;

private:
    std::chrono::milliseconds m_consoleStartAllowed;
};

#endif
