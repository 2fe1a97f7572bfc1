#include "Launcher.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ConversionJob.h"

LaunchResult checkEncoder(const std::string &path)
{
    LaunchResult result;
    result.status = LaunchResult::EncoderReady;
    result.encoderPath = path;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        result.status = LaunchResult::EncoderNotFound;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        result.status = LaunchResult::EncoderNotAProgram;
#else
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        result.status = LaunchResult::EncoderNotFound;
        result.detail = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = LaunchResult::EncoderNotAProgram;
    } else if (access(path.c_str(), X_OK) != 0) {
        result.status = LaunchResult::EncoderNotExecutable;
        result.detail = std::strerror(errno);
    }
#endif
    return result;
}

LaunchResult Convert(Launcher &launcher)
{
    const EncoderCommand command = encoderCommand(Job());
    const LaunchResult check = checkEncoder(command.encoderPath());
    if (check.status != LaunchResult::EncoderReady)
        return check;
    return launcher.launch(command);
}
