#include "OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <process.h>
#include <windows.h>

#include "VisibleText.h"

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

// Volume serial, file index, size and last write time of the file at path
// itself, a link not followed; false when it cannot be looked at.
bool identityOf(const fs::path &path, unsigned long long (&identity)[4])
{
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    const auto joined = [](DWORD high, DWORD low) { return (static_cast<unsigned long long>(high) << 32) | low; };
    identity[0] = information.dwVolumeSerialNumber;
    identity[1] = joined(information.nFileIndexHigh, information.nFileIndexLow);
    identity[2] = joined(information.nFileSizeHigh, information.nFileSizeLow);
    identity[3] = joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
    return known;
}

bool nameIsTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

} // namespace

std::string OutputFile::targetOf(const std::string &path)
{
    std::error_code error;
    const fs::path given = nativePath(path);
    // The new video replaces the file a link leads to, and the link stays.
    if (!path.empty() && fs::is_regular_file(given, error) && fs::is_symlink(fs::symlink_status(given, error))) {
        const fs::path resolved = fs::canonical(given, error);
        if (!error)
            return textOf(resolved);
    }
    return path;
}

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
    , m_target(targetOf(m_path))
{
    if (m_path.empty())
        return;
    std::error_code error;
    const fs::path given = nativePath(m_path);
    // A link counts as there even when it leads nowhere: it is not ours.
    m_existedBefore = fs::exists(fs::symlink_status(given, error));
    m_isFile = fs::is_regular_file(given, error);  // follows links
    if (m_existedBefore) {
        m_permissions = unsigned(fs::status(nativePath(m_target), error).permissions());
        m_agreedKnown = identityOf(nativePath(m_target), m_agreed);
    }
}

OutputFile::~OutputFile()
{
    if (m_partialMade)
        removePartial();
}

bool OutputFile::isSameFileAs(const std::string &input) const
{
    std::error_code error;
    return !input.empty() && fs::equivalent(nativePath(input), nativePath(m_path), error) && !error;
}

// A name nothing has. FFmpeg makes the file itself there, as it would ask
// about one the front made first.
std::string OutputFile::createPartial()
{
    const fs::path target = nativePath(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = target.stem();
        name += PartialMarker + std::to_string(_getpid()) + (attempt ? "-" + std::to_string(attempt) : std::string());
        name += target.extension();
        const fs::path partial = target.parent_path() / name;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(partial, error))) {
            m_partialPath = textOf(partial);
            m_partialMade = true;
            return {};
        }
    }
    return std::strerror(EEXIST);
}

std::optional<std::uintmax_t> OutputFile::partialSize() const
{
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(nativePath(m_partialPath), error);
    if (!m_partialMade || error)
        return std::nullopt;
    return bytes;
}

// FFmpeg makes the partial itself here.
bool OutputFile::partialWasOpened() const
{
    std::error_code error;
    return m_partialMade && fs::exists(fs::symlink_status(nativePath(m_partialPath), error));
}

bool OutputFile::removePartial() const
{
    if (!m_partialMade)
        return false;
    std::error_code error;
    fs::remove(nativePath(m_partialPath), error);
    m_partialMade = false;
    return true;
}

bool OutputFile::sameAsAgreed() const
{
    unsigned long long now[4] = {};
    return m_agreedKnown && identityOf(nativePath(m_target), now) && std::equal(now, now + 4, m_agreed);
}

// Gives the partial the name, only if nothing has it: 0, or the system's
// error (ERROR_ALREADY_EXISTS or ERROR_FILE_EXISTS when something has).
int OutputFile::placeWithoutReplacing(const std::string &name) const
{
    return MoveFileExW(nativePath(m_partialPath).c_str(), nativePath(name).c_str(), 0) ? 0 : int(GetLastError());
}

Placement OutputFile::commit() const
{
    Placement placement;
    std::error_code error;
    const fs::path target = nativePath(m_target);
    // The new video keeps the old one's permissions, as an edited file does.
    if (m_existedBefore)
        fs::permissions(nativePath(m_partialPath), fs::perms(m_permissions), error);
    // Without a yes, nothing that appeared meanwhile is replaced; after it,
    // only the very file the user agreed to replace. Windows has no swap
    // of two names: the look and the replacing rename are a moment apart.
    fs::path placedAs = target;
    int problem = 0;
    if (!m_existedBefore)
        problem = placeWithoutReplacing(textOf(target));
    else if (!sameAsAgreed())
        problem = ERROR_ALREADY_EXISTS;
    else if (!MoveFileExW(nativePath(m_partialPath).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        problem = int(GetLastError());
    for (int number = 1; nameIsTaken(DWORD(problem)) && number < 1000; ++number) {
        fs::path name = target.stem();
        name += "-new" + (number > 1 ? "-" + std::to_string(number) : std::string());
        name += target.extension();
        placedAs = target.parent_path() / name;
        placement.outcome = Placement::KeptBeside;
        problem = placeWithoutReplacing(textOf(placedAs));
    }
    if (problem != 0) {
        removePartial();
        placement.outcome = Placement::Failed;
        placement.problem = std::system_category().message(problem);
        return placement;
    }
    m_partialMade = false;
    if (placement.outcome != Placement::KeptBeside)
        placement.outcome = Placement::Placed;
    placement.where = visibleText(textOf(placedAs));
    return placement;
}
