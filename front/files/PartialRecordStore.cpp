// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/PartialRecordStore.h"

#include <utility>

namespace PartialRecordStore {

// Builds a partial's record, finds it a free file name and filters records read back by folder,
// with no system calls of its own: the Unix and Windows stores pass in the numbers and the file
// writing.
PartialRecord recordOf(std::string bootId, long long pid, unsigned long long start, Numbers folder,
                       Numbers file, std::string name, unsigned long long mountId)
{
    PartialRecord record;
    record.bootId = std::move(bootId);
    record.pid = pid;
    record.startTicks = start;
    record.folderDevice = folder.first;
    record.folderInode = folder.second;
    record.fileDevice = file.first;
    record.fileInode = file.second;
    record.name = std::move(name);
    record.mountId = mountId;
    return record;
}

std::string writeRecord(long long pid,
                        const std::function<RecordWrite(const std::string &name)> &writeNew)
{
    // Tries partial-PID-0 to partial-PID-99; any failure to make the file, not just a taken name,
    // moves on to the next.
    for (int number = 0; number < 100; ++number) {
        const RecordWrite written =
            writeNew("partial-" + std::to_string(pid) + "-" + std::to_string(number));
        // A file made but not written whole ends the search too, with an empty path.
        if (written.made)
            return written.path;
    }
    return {};
}

std::optional<PartialRecord> recordForFolder(const std::string &text, const std::string &bootId,
                                             Numbers folderNumbers)
{
    std::optional<PartialRecord> record = parseRecord(text);
    // Both callers skip an empty result, so another folder's record survives until that folder is
    // looked at.
    if (record && record->bootId == bootId
        && (record->folderDevice != folderNumbers.first
            || record->folderInode != folderNumbers.second))
        return std::nullopt;
    return record;
}

}  // namespace PartialRecordStore
