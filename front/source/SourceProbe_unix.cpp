// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SourceProbe.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStart.h"

// Runs a command with its standard output on a pipe, reads that to the end, and collects the exit
// status after that; the text counts only when the status is 0. isRegularFile stands apart and
// takes a failed lookup as false.
std::optional<std::string> programOutput(const std::vector<std::string> &command)
{
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0)
        return std::nullopt;
    StartOptions options;
    options.quiet = true;
    options.outputTo = answer[1];
    int startError = 0;
    const pid_t child = startProcess(command, options, startError);
    // This process's copy of the write end has to go before the reading starts, or read would
    // never come to the end of the output.
    close(answer[1]);
    if (child < 0) {
        close(answer[0]);
        return std::nullopt;
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(answer[0], buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        output.append(buffer, std::size_t(count));
    }
    close(answer[0]);
    const int status = waitForProcess(child);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

bool isRegularFile(const std::string &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
