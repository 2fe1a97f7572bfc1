// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/PartialRecordStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "files/PartialRecordText.h"

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace {

std::string firstLineOf(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string bootId()
{
    return firstLineOf("/proc/sys/kernel/random/boot_id");
}

// When the process pid started, in clock ticks since the boot (the 22nd
// field of its stat, counted after the name, which may hold anything).
std::optional<unsigned long long> startTicksOf(long long pid)
{
    const std::string stat = firstLineOf("/proc/" + std::to_string(pid) + "/stat");
    const std::string::size_type nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    }
    return std::nullopt;
}

// The number of the mount that holds the open folder, one the kernel never
// gives another mount; 0 on a kernel that has none.
unsigned long long mountIdOf(int folder)
{
    struct statx info
    {
    };
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE, &info) != 0
        || (info.stx_mask & STATX_MNT_ID_UNIQUE) == 0)
        return 0;
    return info.stx_mnt_id;
}

// File systems that hand out a file's numbers again within a boot: FAT and
// exFAT after a re-mount, FUSE and network file systems as their servers
// please.
bool numbersMayRepeat(int folder)
{
    struct statfs info
    {
    };
    if (fstatfs(folder, &info) != 0)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xfe534d42:  // SMB2
    case 0xff534d42:  // CIFS
        return true;
    default:
        return false;
    }
}

// Opens the folder name in parent, made if need be, without following a
// link; -1 with why not when it is not a folder of the user's own that
// nobody else may write into.
int openOwnFolder(int parent, const char *name, const std::string &shown, std::string &problem)
{
    const bool made = mkdirat(parent, name, 0700) == 0;
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // One made just now under a umask that took the user's own rights away
    // (0277) gets them back.
    if (folder >= 0 && made)
        fchmod(folder, 0700);
    struct stat info
    {
    };
    if (folder < 0) {
        problem = shown
                  + (errno == ELOOP || errno == ENOTDIR ? " is a link or not a folder"
                                                        : ": " + std::string(std::strerror(errno)));
        return -1;
    }
    if (fstat(folder, &info) != 0 || info.st_uid != getuid() || (info.st_mode & 022) != 0) {
        problem = shown + " is not the user's own, or others may write into it";
        close(folder);
        return -1;
    }
    return folder;
}

// The records' folder, open, reached once a run; -1 and why when there is
// none of the user's own that can be written.
struct RecordsFolder
{
    int descriptor = -1;
    std::string problem;
};

RecordsFolder openRecordsFolder()
{
    RecordsFolder found;
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    std::string base;
    if (state && *state == '/')
        base = state;
    else if (home && *home == '/')
        base = std::string(home) + "/.local/state";
    else {
        found.problem = "neither XDG_STATE_HOME nor HOME is set";
        return found;
    }
    mkdir(base.c_str(), 0700);
    // The state folder is the user's choice and may be anywhere: from it
    // down, only folders of the user's own are taken.
    const int top = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        found.problem = base + ": " + std::strerror(errno);
        return found;
    }
    std::string problem;
    const std::string program = base + "/vexor-video-converter";
    const int mid = openOwnFolder(top, "vexor-video-converter", program, problem);
    close(top);
    const int records =
        mid < 0 ? -1 : openOwnFolder(mid, "partials", program + "/partials", problem);
    if (mid >= 0)
        close(mid);
    struct stat info
    {
    };
    struct statvfs space
    {
    };
    if (records >= 0
        && (fstat(records, &info) != 0 || (info.st_mode & S_IWUSR) == 0
            || (fstatvfs(records, &space) == 0 && (space.f_flag & ST_RDONLY) != 0))) {
        problem = program + "/partials cannot be written";
        close(records);
        found.problem = problem;
        return found;
    }
    found.descriptor = records;
    found.problem = problem;
    return found;
}

// Looked for once, the first time a record is needed.
const RecordsFolder &recordsFolder()
{
    static const RecordsFolder folder = openRecordsFolder();
    return folder;
}

// A record's text, when name is a regular file; a FIFO or a device is never
// opened, and a file that turns into one is not read.
std::string contentOf(int folder, const char *name)
{
    struct stat info
    {
    };
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return {};
    const int file =
        openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return {};
    char buffer[4096];
    const ssize_t length =
        fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? read(file, buffer, sizeof(buffer)) : -1;
    close(file);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

}  // namespace

namespace PartialRecordStore {

namespace {

Numbers numbersOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino};
}

}  // namespace

std::string unavailable()
{
    return recordsFolder().descriptor < 0 ? recordsFolder().problem : std::string();
}

// A record is named by its name in the records folder.
std::string note(int folder, int partial, const std::string &name)
{
    struct stat folderInfo
    {
    };
    struct stat fileInfo
    {
    };
    const int place = recordsFolder().descriptor;
    const std::optional<unsigned long long> started = startTicksOf(getpid());
    if (place < 0 || !started || fstat(folder, &folderInfo) != 0 || fstat(partial, &fileInfo) != 0)
        return {};
    const std::string text =
        recordText(recordOf(bootId(), getpid(), *started, numbersOf(folderInfo),
                            numbersOf(fileInfo), name, mountIdOf(folder)));
    return writeRecord(getpid(), [&](const std::string &recordName) {
        RecordWrite written;
        const int file = openat(place, recordName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0)
            return written;
        written.made = true;
        const bool whole = write(file, text.data(), text.size()) == ssize_t(text.size());
        close(file);
        if (whole)
            written.path = recordName;
        else
            unlinkat(place, recordName.c_str(), 0);
        return written;
    });
}

void drop(const std::string &record)
{
    if (!record.empty() && recordsFolder().descriptor >= 0)
        unlinkat(recordsFolder().descriptor, record.c_str(), 0);
}

void removeStale(int folder)
{
    struct stat folderInfo
    {
    };
    const int place = recordsFolder().descriptor;
    if (place < 0 || fstat(folder, &folderInfo) != 0)
        return;
    // A descriptor of its own for the listing: the folder's stays open.
    const int listed = openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *records = listed < 0 ? nullptr : fdopendir(listed);
    if (!records) {
        if (listed >= 0)
            close(listed);
        return;
    }
    PartialNow now;
    now.bootId = bootId();
    now.mountId = mountIdOf(folder);
    now.numbersMayRepeat = numbersMayRepeat(folder);
    while (const dirent *entry = readdir(records)) {
        const std::optional<PartialRecord> record =
            recordForFolder(contentOf(place, entry->d_name), now.bootId, numbersOf(folderInfo));
        if (!record)
            continue;
        now.startTicksOfPid = startTicksOf(record->pid);
        now.file.reset();
        struct stat fileInfo
        {
        };
        if (fstatat(folder, record->name.c_str(), &fileInfo, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(fileInfo.st_mode))
            now.file = numbersOf(fileInfo);
        switch (staleVerdict(*record, now)) {
        case StaleVerdict::CreatorRuns:
            continue;
        case StaleVerdict::RemoveFile:
            unlinkat(folder, record->name.c_str(), 0);
            break;
        case StaleVerdict::DropRecordOnly:
            break;
        }
        unlinkat(place, entry->d_name, 0);
    }
    closedir(records);
}

}  // namespace PartialRecordStore
