// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OutputFile.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <process.h>
#include <windows.h>

#include "files/PartialRecordStore.h"
#include "system/SystemStrings.h"
#include "VisibleText.h"

namespace fs = std::filesystem;

namespace {

fs::path nativePath(const std::string &path)
{
    return fs::u8path(path);
}

std::string textOf(const fs::path &path)
{
    return path.u8string();
}

unsigned long long joined(DWORD high, DWORD low)
{
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// Volume serial, file index, size and last write time of an open file.
bool identityOf(HANDLE file, unsigned long long (&identity)[4])
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        return false;
    identity[0] = information.dwVolumeSerialNumber;
    identity[1] = joined(information.nFileIndexHigh, information.nFileIndexLow);
    identity[2] = joined(information.nFileSizeHigh, information.nFileSizeLow);
    identity[3] = joined(information.ftLastWriteTime.dwHighDateTime,
                         information.ftLastWriteTime.dwLowDateTime);
    return true;
}

// The same of the file at path itself, a link not followed; false when it
// cannot be looked at.
bool identityOf(const fs::path &path, unsigned long long (&identity)[4])
{
    const HANDLE file = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = identityOf(file, identity);
    CloseHandle(file);
    return known;
}

bool nameIsTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// The system's words for an error, without the full stop the caller adds.
std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (std::iswspace(message.back()) || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : toUtf8(message);
}

// Gives the open file the name, in full; replace says whether a file that
// has it may be replaced. 0, or the system's error (ERROR_ALREADY_EXISTS
// when something has the name).
DWORD giveName(HANDLE file, const fs::path &name, bool replace)
{
    std::error_code error;
    const std::wstring full = fs::absolute(name, error).wstring();
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t));
    auto *information = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    information->ReplaceIfExists = replace;
    information->RootDirectory = nullptr;
    information->FileNameLength = DWORD(full.size() * sizeof(wchar_t));
    std::memcpy(information->FileName, full.c_str(), full.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, information, DWORD(buffer.size()))
               ? 0
               : GetLastError();
}

void removeThrough(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
}

// A read-only output.avi makes a read-only new video, as an edited file stays.
void makeReadOnly(HANDLE file)
{
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
        return;
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic));
}

}  // namespace

std::string OutputFile::targetOf(const std::string &path)
{
    std::error_code error;
    const fs::path given = nativePath(path);
    // The new video replaces the file a link leads to, and the link stays.
    if (!path.empty() && fs::is_regular_file(given, error)
        && fs::is_symlink(fs::symlink_status(given, error))) {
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
    removePartial();
}

bool OutputFile::isSameFileAs(const std::string &input) const
{
    std::error_code error;
    return !input.empty() && fs::equivalent(nativePath(input), nativePath(m_path), error) && !error;
}

// A name nothing has, made new; a link there is never followed. Held with
// reading and writing shared, as FFmpeg opens its output (_SH_DENYNO), and
// deleting not: nobody can delete it, rename it or put another file in its
// place while the front holds it. It asks for reading because a handle that
// asks only for attributes holds nothing back from anyone.
std::string OutputFile::createPartial()
{
    const fs::path target = nativePath(m_target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // What fronts killed outright left here goes first, where it is proven
    // theirs; the folder is locked.
    PartialRecordStore::removeStale(textOf(folder));
    const std::string targetName = textOf(target.filename());
    DWORD error = ERROR_FILE_EXISTS;
    tryNumbers(0, PartialNames, [&](int attempt) {
        const std::string name = partialName(targetName, _getpid(), attempt);
        const fs::path partial = target.parent_path() / nativePath(name);
        const HANDLE file =
            CreateFileW(partial.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (error == 0) {
            unsigned long long identity[4] = {};
            identityOf(file, identity);
            m_partial = file;
            m_partialPath = textOf(partial);
            m_partialIdentity[0] = identity[0];
            m_partialIdentity[1] = identity[1];
            m_partialMadeAt = identity[3];
            m_record = PartialRecordStore::note(textOf(folder), file, name);
            m_cleanupProblem = PartialRecordStore::unavailable();
        }
        return nameIsTaken(error);
    });
    return error == 0 ? std::string() : systemMessage(error);
}

std::optional<std::uintmax_t> OutputFile::partialSize() const
{
    LARGE_INTEGER size{};
    if (!m_partial || !GetFileSizeEx(m_partial, &size))
        return std::nullopt;
    return std::uintmax_t(size.QuadPart);
}

// FFmpeg opens its output to be written anew, which sets the time even on
// an empty file.
bool OutputFile::partialWasOpened() const
{
    unsigned long long now[4] = {};
    return m_partial && identityOf(m_partial, now) && (now[2] > 0 || now[3] != m_partialMadeAt);
}

// Lets go of the held partial and opens it again by its name, now to move
// or delete it, with deleting still not shared; only if the name still leads
// to the file the front made. INVALID_HANDLE_VALUE when it does not.
void *OutputFile::reopenPartialToMove() const
{
    CloseHandle(m_partial);
    m_partial = nullptr;
    const HANDLE file =
        CreateFileW(nativePath(m_partialPath).c_str(),
                    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    unsigned long long identity[4] = {};
    if (file != INVALID_HANDLE_VALUE && identityOf(file, identity)
        && identity[0] == m_partialIdentity[0] && identity[1] == m_partialIdentity[1])
        return file;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool OutputFile::removePartial() const
{
    if (!m_partial)
        return false;
    const HANDLE file = reopenPartialToMove();
    if (file != INVALID_HANDLE_VALUE) {
        removeThrough(file);
        CloseHandle(file);
    }
    PartialRecordStore::drop(m_record);
    return true;
}

bool OutputFile::sameAsAgreed() const
{
    unsigned long long now[4] = {};
    return m_agreedKnown && identityOf(nativePath(m_target), now)
           && std::equal(now, now + 4, m_agreed);
}

Placement OutputFile::commit(bool replacing) const
{
    Placement placement;
    placement.outcome = Placement::Failed;
    if (!m_partial) {
        placement.problem = systemMessage(ERROR_FILE_NOT_FOUND);
        return placement;
    }
    const HANDLE file = reopenPartialToMove();
    if (file == INVALID_HANDLE_VALUE) {
        PartialRecordStore::drop(m_record);
        // What has the name now is not the front's: it stays as it is.
        placement.outcome = Placement::Lost;
        placement.where = visibleText(m_partialPath);
        return placement;
    }
    const fs::path target = nativePath(m_target);
    if (m_existedBefore && (fs::perms(m_permissions) & fs::perms::owner_write) == fs::perms::none)
        makeReadOnly(file);
    // Without a yes, nothing that appeared meanwhile is replaced; after it,
    // only the very file the user agreed to replace. Windows has no swap
    // of two names: the look and the replacing rename are a moment apart.
    // The partial is moved through the open file, never by its name.
    fs::path placedAs = target;
    DWORD problem = 0;
    if (!m_existedBefore)
        problem = giveName(file, target, false);
    else if (!replacing || !sameAsAgreed())
        problem = ERROR_ALREADY_EXISTS;
    else
        problem = giveName(file, target, true);
    if (nameIsTaken(problem)) {
        placement.outcome = Placement::KeptBeside;
        const std::string targetName = textOf(target.filename());
        tryNumbers(1, BesideNames, [&](int number) {
            placedAs = target.parent_path() / nativePath(besideName(targetName, number));
            problem = giveName(file, placedAs, false);
            return nameIsTaken(problem);
        });
    }
    if (problem != 0) {
        removeThrough(file);
        placement.outcome = Placement::Failed;
        placement.problem = systemMessage(problem);
    } else {
        if (placement.outcome != Placement::KeptBeside)
            placement.outcome = Placement::Placed;
        placement.where = visibleText(textOf(placedAs));
    }
    CloseHandle(file);
    PartialRecordStore::drop(m_record);
    return placement;
}
