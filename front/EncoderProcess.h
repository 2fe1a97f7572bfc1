#ifndef ENCODERPROCESS_H
#define ENCODERPROCESS_H

#include <string>
#include <vector>

class OutputFile;

struct RunResult
{
    enum Ending {
        Exited,      // status is FFmpeg's exit status
        Killed,      // status is the signal that ended FFmpeg (POSIX only)
        NotStarted,  // problem says why
    };

    Ending ending = NotStarted;
    int status = 0;
    // The user stopped the run: closed the console, pressed Ctrl+C, or the
    // front was told to end. FFmpeg is then ended too, never left behind.
    bool interrupted = false;
    std::string problem;

    bool succeeded() const { return ending == Exited && status == 0; }
};

// Runs program with arguments in this console, its input and output the
// front's own, and waits for it. If the console goes away meanwhile, FFmpeg
// is ended and output's file removed when this run created it.
RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const OutputFile &output);

// Runs program with arguments, showing nothing and reading nothing, and
// tells whether it ended with success.
bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments);

// Whether FFmpeg's "Overwrite? [y/N]" can reach a person: input from a
// terminal, not a file, pipe or the null device.
bool consoleCanAnswer();

#endif
