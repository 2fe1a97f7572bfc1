// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENCODERPROCESS_H
#define ENCODERPROCESS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "encoder/RunResult.h"
#include "encoder/SoundPipe.h"

// Where a run of FFmpeg in the console sends what it reads, and what it
// asks of the one who shows the run.
struct EncoderSinks
{
    // The options that make FFmpeg write its progress to progressTarget
    // (and its messages as the reader wants them); none for no progress.
    std::function<std::vector<std::string>(const std::string &progressTarget)> options;
    // FFmpeg's standard error, line by line as the run's report read it,
    // and its progress, in pieces as it comes; one call at a time.
    EncoderReport::LineSink messages;
    std::function<void(const char *bytes, std::size_t count)> progress;
    // Windows: the console window is closing and FFmpeg let go of its file;
    // the last moment to clean up before the front is ended.
    std::function<void()> windowClosing;
};

// Runs program with arguments in this console, its input and output the
// front's own, and waits for it; its messages and progress pass through the
// front to the sinks. FFmpeg never outlives the front: it is ended when the
// front dies, however that happens. On POSIX it inherits lockDescriptor
// (when not -1), so the folder stays locked until FFmpeg itself is gone.
//
// With soundArguments and an open soundPipe, a second program starts first
// with those, its standard output the pipe, whose reading end the first
// keeps (see SoundApart); its messages are kept for when it fails. It hears
// of no stop: it ends when the first stops reading, or the front ends it
// once the first is gone.
RunResult runInConsole(const std::string &program, const std::vector<std::string> &arguments,
                       const EncoderSinks &sinks, int lockDescriptor,
                       const std::vector<std::string> &soundArguments = {},
                       SoundPipe *soundPipe = nullptr);

#endif
