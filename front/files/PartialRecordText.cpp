// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/PartialRecordText.h"

#include <sstream>

std::string recordText(const PartialRecord &record)
{
    std::ostringstream text;
    text << "boot " << record.bootId << "\npid " << record.pid << "\nstart " << record.startTicks
         << "\nfolder " << record.folderDevice << ' ' << record.folderInode << "\nfile "
         << record.fileDevice << ' ' << record.fileInode << "\nmount " << record.mountId
         << "\nname " << record.name << '\n';
    return text.str();
}

std::optional<PartialRecord> parseRecord(const std::string &text)
{
    std::istringstream lines(text);
    PartialRecord record;
    std::string key[7];
    lines >> key[0] >> record.bootId >> key[1] >> record.pid >> key[2] >> record.startTicks
        >> key[3] >> record.folderDevice >> record.folderInode >> key[4] >> record.fileDevice
        >> record.fileInode >> key[5] >> record.mountId >> key[6];
    if (!lines || key[0] != "boot" || key[1] != "pid" || key[2] != "start" || key[3] != "folder"
        || key[4] != "file" || key[5] != "mount" || key[6] != "name" || lines.get() != ' ')
        return std::nullopt;
    std::getline(lines, record.name);
    // A name with a slash would reach outside the folder.
    if (record.name.empty() || record.name.find('/') != std::string::npos || record.name == "."
        || record.name == ".." || record.bootId.empty() || record.pid <= 0)
        return std::nullopt;
    return record;
}

StaleVerdict staleVerdict(const PartialRecord &record, const PartialNow &now)
{
    const bool sameBoot = now.bootId == record.bootId;
    if (sameBoot && now.startTicksOfPid && *now.startTicksOfPid == record.startTicks)
        return StaleVerdict::CreatorRuns;
    // Device and file numbers prove nothing across a restart: the numbers
    // of a stick plugged in again are handed out anew.
    const bool sameNumbers = sameBoot && now.file && now.file->first == record.fileDevice
                             && now.file->second == record.fileInode;
    // A stick plugged in again gets the same numbers for other files: the
    // mount must be the one the record was made on, and where the system
    // cannot tell mounts apart, numbers that may repeat prove nothing.
    const bool sameMount = record.mountId != 0 || now.mountId != 0 ? record.mountId == now.mountId
                                                                   : !now.numbersMayRepeat;
    const bool stillOurs = sameNumbers && sameMount && isPartialNameOf(record.name, record.pid);
    return stillOurs ? StaleVerdict::RemoveFile : StaleVerdict::DropRecordOnly;
}

bool isPartialNameOf(const std::string &name, long long pid)
{
    const std::string mark = ".part-" + std::to_string(pid);
    // The mark follows a name of at least one character, as the front puts
    // it before the ending of a name that has one.
    for (std::string::size_type at = name.find(mark, 1); at != std::string::npos;
         at = name.find(mark, at + 1)) {
        std::string::size_type rest = at + mark.size();
        if (rest < name.size() && name[rest] == '-') {
            // An attempt's number, from 1 (0 only for a name given to an
            // unnamed partial at the swap), without leading zeros.
            const std::string::size_type digits = name.find_first_not_of("0123456789", rest + 1);
            const std::string::size_type end = digits == std::string::npos ? name.size() : digits;
            if (end == rest + 1 || (name[rest + 1] == '0' && end > rest + 2))
                continue;
            rest = end;
        }
        // What is left is the ending: nothing, or a dot and no other dot.
        if (rest == name.size()
            || (name[rest] == '.' && name.find('.', rest + 1) == std::string::npos))
            return true;
    }
    return false;
}
