/*
 * Runs FFprobe as a child process that writes into a pipe, reads the pipe to its end, and hands
 * the text to readSourceFacts if the child ended well.
 */
#include "SourceProbe.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStart.h"

std::optional<SourceFacts> probeSource(const std::string &probePath, const std::string &input)
{
    // Only a file can be read twice: a pipe, a device or a stream read here
    // would be missing its start when FFmpeg reads it.
    std::error_code error;
    if (probePath.empty() || !std::filesystem::is_regular_file(input, error))
        return std::nullopt;

    int answer[2];
    // Close-on-exec keeps both ends out of other programs this process may start.
    if (pipe2(answer, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> all{probePath};
    const std::vector<std::string> arguments = sourceProbeArguments(input);
    all.insert(all.end(), arguments.begin(), arguments.end());
    StartOptions options;
    options.quiet = true;
    options.outputTo = answer[1];
    int startError = 0;
    const pid_t child = startProcess(all, options, startError);
    // The child has its own copy of the write end. While this one stayed open, the read loop would
    // never see the end of the output.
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
    // Waiting comes after reading: a child that fills the pipe blocks until someone empties it.
    const int status = waitForProcess(child);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return readSourceFacts(output);
}
