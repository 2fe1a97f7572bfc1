/*
 * Looks for an FFmpeg program that is not the front itself. A non-empty environment variable
 * decides alone: if it names something unusable, the search ends with a problem and PATH is not
 * tried. Otherwise the PATH folders are tried in order, and the first runnable program that is a
 * different file from the front is taken. The result carries either a path or a text for the user.
 */
#include "RealEncoder.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "SystemStrings.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char PathSeparator = ';';
constexpr const char *EncoderFileName = "ffmpeg.exe";
#else
constexpr char PathSeparator = ':';
constexpr const char *EncoderFileName = "ffmpeg";
#endif

fs::path nativePath(const std::string &path)
{
    return fs::u8path(path);
}

bool isProgram(const std::string &path)
{
    // With an error code passed in, a path that cannot be looked at gives false instead of an
    // exception.
    std::error_code error;
    if (!fs::is_regular_file(nativePath(path), error))  // follows links
        return false;
#ifdef _WIN32
    return true;
#else
    return access(path.c_str(), X_OK) == 0;
#endif
}

// Same device and file number, after following links: a link to the front,
// or the front reached through another folder name, is still the front.
bool isSameFile(const std::string &first, const std::string &second)
{
    std::error_code error;
    // A path that does not exist makes this an error, which counts as not the same file.
    return fs::equivalent(nativePath(first), nativePath(second), error) && !error;
}

std::string joinPath(std::string folder, const std::string &name)
{
    // An empty PATH entry means the current folder: "/usr/bin::/bin" tries "./ffmpeg" second.
    if (folder.empty())
        folder = ".";
#ifdef _WIN32
    // A PATH entry may be written in quotes when it holds a semicolon.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
        folder = folder.substr(1, folder.size() - 2);
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
#else
    if (folder.back() != '/')
        folder += '/';
#endif
    return folder + name;
}

} // namespace

RealEncoderSearch findRealEncoder(const std::string &frontPath)
{
    RealEncoderSearch search;

    const auto named = environmentVariable(RealEncoderVariable);
    if (named && !named->empty()) {
        if (!isProgram(*named))
            search.problem = std::string(RealEncoderVariable) + " names " + *named
                + ", which is not a program that can be run.";
        else if (isSameFile(*named, frontPath))
            search.problem = std::string(RealEncoderVariable) + " names this encoder front itself ("
                + *named + "); it has to name the real FFmpeg.";
        else
            search.path = *named;
        return search;
    }

    const std::string path = environmentVariable("PATH").value_or("");
    std::size_t begin = 0;
    // The <= lets an empty last entry count. With "/a:" the second round starts at 3, the size,
    // and looks in the current folder; begin is then 4 and the loop ends. An empty PATH gets one
    // such round too.
    while (begin <= path.size()) {
        std::size_t end = path.find(PathSeparator, begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string candidate = joinPath(path.substr(begin, end - begin), EncoderFileName);
        // The front can be on PATH under FFmpeg's name, and taking it would hand the front its own
        // path as the real encoder. The search goes on to later folders instead.
        if (isProgram(candidate) && !isSameFile(candidate, frontPath)) {
            search.path = candidate;
            return search;
        }
        begin = end + 1;
    }

    search.problem = notInstalledMessage();
    return search;
}

std::string frontExecutablePath(const char *argv0)
{
#ifdef _WIN32
    (void)argv0;
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    // The length leaves out the terminating null, and it is 0 on failure, which gives an empty
    // path.
    buffer.resize(length);
    return toUtf8(buffer);
#else
    // On Linux the kernel knows the running file even when it was started
    // through a link; elsewhere the name it was started by has to do.
    std::error_code error;
    if (fs::exists("/proc/self/exe", error))
        return "/proc/self/exe";
    return argv0 ? argv0 : "";
#endif
}

std::string notInstalledMessage()
{
    std::string message = "FFmpeg is not installed: no ffmpeg program other than this encoder "
                          "front was found on PATH.\n";
#ifdef _WIN32
    message += "Install it from https://ffmpeg.org/download.html and add its bin folder to PATH,";
#elif defined(__APPLE__)
    message += "Install it with Homebrew: brew install ffmpeg";
#else
    message += "Install it with your package manager, on Debian or Ubuntu: sudo apt-get install ffmpeg";
#endif
    message += "\nor name the program in the environment variable " + std::string(RealEncoderVariable) + ".";
    return message;
}
