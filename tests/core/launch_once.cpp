// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: launch_once WORKFOLDER INPUT OPTIONS
// Starts the encoder as the program would and exits straight away.
#include <cstdio>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: launch_once WORKFOLDER INPUT OPTIONS\n");
        return 2;
    }
    Job() = ConversionJob{argv[1], argv[2], argv[3]};
    ConsoleLauncher launcher;
    const LaunchResult result = Convert(Job(), launcher);
    std::printf("%d\n", int(result.status));
    return result.started() ? 0 : 1;
}
