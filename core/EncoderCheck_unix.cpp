// SPDX-License-Identifier: GPL-3.0-or-later
#include "Launcher.h"

#include "FfmpegItself.h"
#include "ProgramFile.h"

LaunchResult checkEncoder(const std::string &path)
{
    static const LaunchResult::Status statusOf[] = {
        LaunchResult::EncoderReady,          // ProgramFileCheck::Program
        LaunchResult::EncoderNotFound,       // ProgramFileCheck::Missing
        LaunchResult::EncoderNotAProgram,    // ProgramFileCheck::NotAFile
        LaunchResult::EncoderNotExecutable,  // ProgramFileCheck::NotExecutable
    };
    const ProgramFileCheck check = checkProgramFile(path);
    LaunchResult result;
    result.status = statusOf[check.state];
    result.encoderPath = path;
    result.detail = check.detail;
    // FFmpeg itself would start, print its banner and refuse the options:
    // said before any console opens, with what to do instead.
    if (result.status == LaunchResult::EncoderReady && isFfmpegItself(path))
        result.status = LaunchResult::EncoderIsFfmpegItself;
    return result;
}
