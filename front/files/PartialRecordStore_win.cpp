// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/PartialRecordStore.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include <windows.h>

#include "files/PartialRecordText.h"
#include "system/SystemStrings.h"

namespace fs = std::filesystem;

namespace {

unsigned long long joined(DWORD high, DWORD low)
{
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// When Windows started, to ten seconds: the clock less the time since.
// Two looks a moment apart may fall on either side of a ten, and then a
// partial is kept that could have gone; a restart within ten seconds of
// the last one is not told apart.
std::string bootId()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long started =
        joined(now.dwHighDateTime, now.dwLowDateTime) / 10000 - GetTickCount64();
    return std::to_string(started / 10000);
}

// When the running process pid started; nothing when none runs under it.
std::optional<unsigned long long> startOf(long long pid)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD status = 0;
    const bool runs = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE
                      && GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!runs)
        return std::nullopt;
    return joined(created.dwHighDateTime, created.dwLowDateTime);
}

std::optional<std::pair<unsigned long long, unsigned long long>> numbersOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        return std::nullopt;
    return std::make_pair<unsigned long long, unsigned long long>(
        information.dwVolumeSerialNumber,
        joined(information.nFileIndexHigh, information.nFileIndexLow));
}

// The thing at path itself, a link not followed, open with access; null
// when it cannot be opened. Deleting is not shared: nobody puts another file
// under the name while it is open.
HANDLE openItself(const fs::path &path, DWORD access)
{
    const HANDLE file = CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::optional<std::pair<unsigned long long, unsigned long long>> numbersAt(const fs::path &path)
{
    const HANDLE file = openItself(path, FILE_READ_ATTRIBUTES);
    if (!file)
        return std::nullopt;
    const auto numbers = numbersOf(file);
    CloseHandle(file);
    return numbers;
}

// The records' folder, made if need be; empty when there is none.
fs::path recordsFolder()
{
    const std::optional<std::string> local = environmentVariable("LOCALAPPDATA");
    if (!local || local->empty())
        return {};
    const fs::path place = fs::u8path(*local) / "vexor-video-converter" / "partials";
    std::error_code error;
    fs::create_directories(place, error);
    return fs::is_directory(fs::symlink_status(place, error)) ? place : fs::path();
}

std::string contentOf(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The name stays in the folder: no separators, no drive, no stream.
bool isPlainName(const std::string &name)
{
    return name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

namespace PartialRecordStore {

std::string note(Folder folder, Partial partial, const std::string &name)
{
    const fs::path place = recordsFolder();
    const auto started = startOf(GetCurrentProcessId());
    const auto folderNumbers = numbersAt(fs::u8path(folder));
    const auto fileNumbers = numbersOf(partial);
    if (place.empty() || !started || !folderNumbers || !fileNumbers || !isPlainName(name))
        return {};
    const long long pid = GetCurrentProcessId();
    const std::string text =
        recordText(recordOf(bootId(), pid, *started, *folderNumbers, *fileNumbers, name));
    return writeRecord(pid, [&](const std::string &recordName) {
        RecordWrite written;
        const fs::path path = place / recordName;
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return written;
        written.made = true;
        DWORD count = 0;
        const bool whole = WriteFile(file, text.data(), DWORD(text.size()), &count, nullptr)
                           && count == text.size();
        CloseHandle(file);
        if (whole)
            written.path = path.u8string();
        else
            DeleteFileW(path.c_str());
        return written;
    });
}

void drop(const std::string &record)
{
    if (!record.empty())
        DeleteFileW(fs::u8path(record).c_str());
}

std::string unavailable()
{
    const std::optional<std::string> local = environmentVariable("LOCALAPPDATA");
    if (!local || local->empty())
        return "LOCALAPPDATA is not set";
    return recordsFolder().empty() ? "the records folder cannot be made" : std::string();
}

void removeStale(Folder folder)
{
    const fs::path place = recordsFolder();
    const fs::path folderPath = fs::u8path(folder);
    const auto folderNumbers = numbersAt(folderPath);
    std::error_code error;
    if (place.empty() || !folderNumbers)
        return;
    PartialNow now;
    now.bootId = bootId();
    for (const fs::directory_entry &entry : fs::directory_iterator(place, error)) {
        const std::optional<PartialRecord> record =
            recordForFolder(contentOf(entry.path()), now.bootId, *folderNumbers);
        if (!record || !isPlainName(record->name))
            continue;
        now.startTicksOfPid = startOf(record->pid);
        // Held from the look to the removal: the name cannot change between.
        const HANDLE file =
            openItself(folderPath / fs::u8path(record->name), DELETE | FILE_READ_ATTRIBUTES);
        now.file = file ? numbersOf(file) : std::nullopt;
        const StaleVerdict verdict = staleVerdict(*record, now);
        if (verdict == StaleVerdict::RemoveFile) {
            FILE_DISPOSITION_INFO disposition{TRUE};
            SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                       sizeof(disposition));
        }
        if (file)
            CloseHandle(file);
        if (verdict != StaleVerdict::CreatorRuns)
            fs::remove(entry.path(), error);
    }
}

}  // namespace PartialRecordStore
