// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncoderCommand.h"

#include <sstream>

namespace {

char separator(CommandStyle style)
{
    return style == CommandStyle::Windows ? '\\' : '/';
}

std::string quoted(const std::string &path)
{
    return '"' + path + '"';
}

// The option text is one unquoted run of arguments separated by spaces.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string word;
    while (std::getline(stream, word, ' ')) {
        if (!word.empty())
            result.push_back(word);
    }
    return result;
}

}  // namespace

// The folder is joined as it is, with no look at a trailing separator: at a
// root the path simply holds two separators in a row, which both systems accept.
std::string encoderPath(const std::string &workFolder, CommandStyle style)
{
    return workFolder + separator(style)
           + (style == CommandStyle::Windows ? "ffmpeg.exe" : "ffmpeg");
}

std::string outputPath(const std::string &workFolder, CommandStyle style)
{
    return workFolder + separator(style) + "output.avi";
}

EncoderCommand encoderCommand(const ConversionJob &job, CommandStyle style)
{
    const std::string encoder = encoderPath(job.WorkFolder, style);
    const std::string output = outputPath(job.WorkFolder, style);

    EncoderCommand command;
    command.text = quoted(encoder) + " -i " + quoted(job.InputFile) + ' ' + job.EncoderOptions + ' '
                   + quoted(output);
    command.arguments = {encoder, "-i", job.InputFile};
    for (std::string &word : words(job.EncoderOptions))
        command.arguments.push_back(std::move(word));
    command.arguments.push_back(output);
    return command;
}
