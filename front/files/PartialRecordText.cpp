#include "files/PartialRecordText.h"

#include <sstream>

std::string recordText(const PartialRecord &record)
{
    std::ostringstream text;
    text << "boot " << record.bootId << "\npid " << record.pid << "\nstart " << record.startTicks << "\nfolder "
         << record.folderDevice << ' ' << record.folderInode << "\nfile " << record.fileDevice << ' '
         << record.fileInode << "\nname " << record.name << '\n';
    return text.str();
}

std::optional<PartialRecord> parseRecord(const std::string &text)
{
    std::istringstream lines(text);
    PartialRecord record;
    std::string key[6];
    lines >> key[0] >> record.bootId >> key[1] >> record.pid >> key[2] >> record.startTicks >> key[3]
        >> record.folderDevice >> record.folderInode >> key[4] >> record.fileDevice >> record.fileInode >> key[5];
    if (!lines || key[0] != "boot" || key[1] != "pid" || key[2] != "start" || key[3] != "folder" || key[4] != "file"
        || key[5] != "name" || lines.get() != ' ')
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
    const bool stillOurs = sameBoot && now.file && now.file->first == record.fileDevice
        && now.file->second == record.fileInode;
    return stillOurs ? StaleVerdict::RemoveFile : StaleVerdict::DropRecordOnly;
}
