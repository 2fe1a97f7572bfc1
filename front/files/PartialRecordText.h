// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTIALRECORDTEXT_H
#define PARTIALRECORDTEXT_H

#include <optional>
#include <string>

// What a front notes of a named partial it made (on FAT, which has no
// unnamed files), so that a later run can tell a partial left by a front
// that was killed outright from a file that merely has such a name. Written
// before FFmpeg starts and dropped when the partial is put in place or
// removed.
struct PartialRecord
{
    // The creating front: a process number is known again only with its
    // start time and the boot it ran in, as numbers are reused.
    std::string bootId;
    long long pid = 0;
    unsigned long long startTicks = 0;
    // The folder and the partial, by device and file number.
    unsigned long long folderDevice = 0;
    unsigned long long folderInode = 0;
    unsigned long long fileDevice = 0;
    unsigned long long fileInode = 0;
    std::string name;  // the partial's name in that folder, without a slash
    // The folder's mount, by a number the system never gives another mount
    // (Linux 6.8 on); 0 when the system has none. Device and file numbers
    // of FAT, exFAT and FUSE are handed out again after a re-mount.
    unsigned long long mountId = 0;
};

std::string recordText(const PartialRecord &record);
// Nothing for a text that is not a whole record.
std::optional<PartialRecord> parseRecord(const std::string &text);

// What is found now, for a record of the folder being written into.
struct PartialNow
{
    std::string bootId;
    // The start time of whatever process has the record's number now;
    // nothing when no process has it.
    std::optional<unsigned long long> startTicksOfPid;
    // Device and file number of what the record's name holds, reached
    // without following links; nothing when nothing is there.
    std::optional<std::pair<unsigned long long, unsigned long long>> file;
    // The folder's mount now, as recorded; 0 when unknown.
    unsigned long long mountId = 0;
    // The folder's file system may give another file the same numbers
    // within a boot (FAT, exFAT, FUSE, network file systems): numbers prove
    // nothing there without the mount's own number.
    bool numbersMayRepeat = false;
};

// Whether name has the form of a partial the front pid makes:
// "<name>.part-PID<ending>" or "<name>.part-PID-N<ending>". Only such
// names are ever removed, whatever a record says.
bool isPartialNameOf(const std::string &name, long long pid);

enum class StaleVerdict {
    CreatorRuns,     // the front that made it may still be writing: keep both
    RemoveFile,      // a dead front's own partial: remove it, and the record
    DropRecordOnly,  // its front is gone, and the name holds something else or nothing,
                     // or the machine was restarted or the folder re-mounted since, or
                     // the name is not of a partial's form: the file is kept
};

StaleVerdict staleVerdict(const PartialRecord &record, const PartialNow &now);

#endif
