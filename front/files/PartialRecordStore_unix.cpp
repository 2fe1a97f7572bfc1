#include "files/PartialRecordStore.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PartialRecordText.h"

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

bool isPrivateFolder(const std::string &place)
{
    struct stat info {};
    return lstat(place.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
        && (info.st_mode & 022) == 0;
}

// The records' folder, made if need be; empty when there is none of the
// user's own.
std::string recordsFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    std::string base;
    if (state && *state == '/')
        base = state;
    else if (home && *home == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    std::string place;
    for (const std::string &part : {base, std::string("/vexor-video-converter"), std::string("/partials")}) {
        place += part;
        mkdir(place.c_str(), 0700);
    }
    return isPrivateFolder(place) ? place : std::string();
}

std::string contentOf(int folder, const char *name)
{
    const int file = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return {};
    char buffer[4096];
    const ssize_t length = read(file, buffer, sizeof(buffer));
    close(file);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

} // namespace

namespace PartialRecordStore {

namespace {

Numbers numbersOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino};
}

} // namespace

std::string note(int folder, int partial, const std::string &name)
{
    struct stat folderInfo {};
    struct stat fileInfo {};
    const std::string place = recordsFolder();
    const std::optional<unsigned long long> started = startTicksOf(getpid());
    if (place.empty() || !started || fstat(folder, &folderInfo) != 0 || fstat(partial, &fileInfo) != 0)
        return {};
    const std::string text = recordText(recordOf(bootId(), getpid(), *started, numbersOf(folderInfo),
                                                 numbersOf(fileInfo), name));
    return writeRecord(getpid(), [&](const std::string &recordName) {
        RecordWrite written;
        const std::string path = place + "/" + recordName;
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0)
            return written;
        written.made = true;
        const bool whole = write(file, text.data(), text.size()) == ssize_t(text.size());
        close(file);
        if (whole)
            written.path = path;
        else
            unlink(path.c_str());
        return written;
    });
}

void drop(const std::string &record)
{
    if (!record.empty())
        unlink(record.c_str());
}

void removeStale(int folder)
{
    struct stat folderInfo {};
    const std::string place = recordsFolder();
    if (place.empty() || fstat(folder, &folderInfo) != 0)
        return;
    DIR *records = opendir(place.c_str());
    if (!records)
        return;
    const int recordsDescriptor = dirfd(records);
    PartialNow now;
    now.bootId = bootId();
    while (const dirent *entry = readdir(records)) {
        const std::optional<PartialRecord> record
            = recordForFolder(contentOf(recordsDescriptor, entry->d_name), now.bootId, numbersOf(folderInfo));
        if (!record)
            continue;
        now.startTicksOfPid = startTicksOf(record->pid);
        now.file.reset();
        struct stat fileInfo {};
        if (fstatat(folder, record->name.c_str(), &fileInfo, AT_SYMLINK_NOFOLLOW) == 0)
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
        unlinkat(recordsDescriptor, entry->d_name, 0);
    }
    closedir(records);
}

} // namespace PartialRecordStore
