#ifndef ENCODERPROCESS_H
#define ENCODERPROCESS_H

#include <string>
#include <vector>

#include "encoder/RunResult.h"

class ConsoleView;
class OutputFile;

// Runs program with arguments in this console, its input and output the
// front's own, and waits for it; its messages and progress pass through the
// front to be read and shown by view, which also adds its options. FFmpeg never outlives the front: it is ended when the front dies,
// however that happens. On POSIX it inherits lockDescriptor (when not -1),
// so the folder stays locked until FFmpeg itself is gone. If the console
// window closes (Windows), output's partial goes before the front does.
RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const OutputFile &output, int lockDescriptor, ConsoleView &view);

// Takes the stop signals (Ctrl+C, Ctrl+\\, a closed window, a request to
// end) from now until the front ends, so that every way of stopping, also
// at the question or while waiting for the folder, ends with a last line.
// A signal the front was told to ignore stays ignored. Call once, first.
void catchStopSignals();

// The stop signal received so far (POSIX numbers; Ctrl+C is 2 everywhere),
// 0 for none.
int stopSignalReceived();

// Runs program with arguments, showing nothing and reading nothing, and
// tells whether it ended with success.
bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments);

// Reads a line the user types at the console; false at its end, or when a
// stop signal (Ctrl+C) came first or comes while it waits.
bool readAnswer(std::string &line);

// Whether FFmpeg's "Overwrite? [y/N]" can reach a person: input from a
// terminal, not a file, pipe or the null device.
bool consoleCanAnswer();

#endif
