/*
 * Works out which file a new video replaces and which temporary name beside it is written first,
 * then renames one over the other. The constructor settles both names once, and the later methods
 * work from them. An empty path leaves the partial's name empty, which the methods that look for
 * or remove partials take as nothing to do.
 */
#include "OutputFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <process.h>
#define currentProcessId _getpid
#else
#include <unistd.h>
#define currentProcessId getpid
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char *PartialMarker = ".part-";

fs::path nativePath(const std::string &path)
{
    return fs::u8path(path);
}

std::string textOf(const fs::path &path)
{
    return path.u8string();
}

} // namespace

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
    , m_target(m_path)
{
    if (m_path.empty())
        return;
    std::error_code error;
    const fs::path given = nativePath(m_path);
    // A link counts as there even when it leads nowhere: it is not ours.
    m_existedBefore = fs::exists(fs::symlink_status(given, error));
    m_isFile = fs::is_regular_file(given, error);  // follows links
    // The new video replaces the file a link leads to, and the link stays.
    if (m_isFile && fs::is_symlink(fs::symlink_status(given, error))) {
        const fs::path resolved = fs::canonical(given, error);
        if (!error)
            m_target = textOf(resolved);
    }
    const fs::path target = nativePath(m_target);
    fs::path name = target.stem();
    // For process 412, "a/film.avi" becomes "a/film.part-412.avi": the same folder lets a plain
    // rename put it in place, and the extension stays last, where FFmpeg looks for the format.
    name += PartialMarker + std::to_string(currentProcessId());
    name += target.extension();
    m_partial = textOf(target.parent_path() / name);
}

bool OutputFile::isSameFileAs(const std::string &input) const
{
    std::error_code error;
    // A path that cannot be looked up counts as a different file.
    return !input.empty() && fs::equivalent(nativePath(input), nativePath(m_path), error) && !error;
}

bool OutputFile::partialExists() const
{
    std::error_code error;
    return !m_partial.empty() && fs::exists(fs::symlink_status(nativePath(m_partial), error));
}

bool OutputFile::removePartial() const
{
    std::error_code error;
    // False also when the removal failed, not only when nothing was there.
    return !m_partial.empty() && fs::remove(nativePath(m_partial), error);
}

// Goes by the name alone, without asking whether the numbered process still runs, so no other
// conversion may be writing to this target meanwhile.
void OutputFile::removeStalePartials() const
{
    if (m_partial.empty())
        return;
    const fs::path target = nativePath(m_target);
    const std::string prefix = textOf(target.stem()) + PartialMarker;
    const std::string ending = textOf(target.extension());
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        const std::string name = textOf(entry.path().filename());
        // Requires at least one character between prefix and ending, which also keeps the
        // subtraction below from wrapping.
        if (name.size() <= prefix.size() + ending.size() || name.compare(0, prefix.size(), prefix) != 0
            || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
        // "film.part-412.avi" is removed, "film.part-old.avi" stays.
        if (number.find_first_not_of("0123456789") == std::string::npos) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

std::string OutputFile::commit() const
{
    std::error_code error;
    const fs::path target = nativePath(m_target);
    // The new video keeps the old one's permissions, as an edited file does.
    if (m_existedBefore) {
        // Set before the rename, so the video never stands under the target's name with other
        // permissions.
        const fs::perms old = fs::status(target, error).permissions();
        if (!error)
            fs::permissions(nativePath(m_partial), old, error);
    }
    // Sets the error anew, so only a failed rename is reported.
    fs::rename(nativePath(m_partial), target, error);
    return error ? error.message() : std::string();
}

std::optional<std::uintmax_t> OutputFile::size() const
{
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(nativePath(m_path), error);
    if (error)
        return std::nullopt;
    return bytes;
}
