// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleLauncher.h"

#include <windows.h>

// Runs the command line in a new console window and returns at once, without waiting for the
// encoder; a failed start is reported with the system's error number.
LaunchResult ConsoleLauncher::launch(const EncoderCommand &command)
{
    LaunchResult result;
    result.encoderPath = command.encoderPath();

    std::string line = command.text;  // CreateProcessA may write into it
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without this flag Windows ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process)) {
        result.status = LaunchResult::StartFailed;
        result.detail = "error " + std::to_string(GetLastError());
        return result;
    }
    // Closing both handles leaves the encoder running; keeping them would leak two per launch.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
