/*
 * Turns what checkProgramFile finds at the path into a LaunchResult, passing its detail text
 * along.
 */
#include "Launcher.h"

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
    // The state is used directly as an index, so the table's rows must stay in the order of the
    // ProgramFileCheck states.
    result.status = statusOf[check.state];
    result.encoderPath = path;
    result.detail = check.detail;
    return result;
}
