// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENCODERCOMMAND_H
#define ENCODERCOMMAND_H

#include <string>
#include <vector>

#include "ConversionJob.h"

// Windows names the encoder ffmpeg.exe and separates with a backslash;
// Linux and macOS use ffmpeg and a slash. Both forms can be built anywhere.
enum class CommandStyle { Windows, Posix };

constexpr CommandStyle nativeCommandStyle()
{
#ifdef _WIN32
    return CommandStyle::Windows;
#else
    return CommandStyle::Posix;
#endif
}

struct EncoderCommand
{
    // The whole line as one text: what Windows is handed to start the
    // encoder. Nothing shows it to the user.
    std::string text;
    // The same line as separate arguments, the encoder's path first, so that
    // no file name is ever split or interpreted on its way to the encoder.
    std::vector<std::string> arguments;

    const std::string &encoderPath() const { return arguments.front(); }
};

std::string encoderPath(const std::string &workFolder, CommandStyle style = nativeCommandStyle());
std::string outputPath(const std::string &workFolder, CommandStyle style = nativeCommandStyle());

EncoderCommand encoderCommand(const ConversionJob &job, CommandStyle style = nativeCommandStyle());

#endif
