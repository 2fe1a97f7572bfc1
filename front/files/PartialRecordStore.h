// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTIALRECORDSTORE_H
#define PARTIALRECORDSTORE_H

#include <functional>
#include <optional>
#include <string>

#include "files/PartialRecordText.h"

// The records of named partials (see PartialRecordText.h), kept in the user's
// own state folder, $XDG_STATE_HOME/vexor-video-converter/partials (by
// default ~/.local/state/...): nobody else can write there, so nobody can
// make a front remove a file by writing a record. The folder is reached by
// descriptor from the state folder down, each step without following a link
// and only through folders of the user's own that nobody else may write
// into, so a state folder in a shared place cannot be swapped for another;
// only regular files in it are read. A folder on FAT has no
// owners, and a record kept in it beside the partial would prove nothing.
// It outlives a logout, which a stick plugged in all along does too.
//
// On Windows they are kept in %LOCALAPPDATA%\vexor-video-converter\partials,
// the user's own, and every named partial is recorded: Windows has no
// unnamed files. The folder is given by its path there, and the partial as
// the front holds it open (a HANDLE).
namespace PartialRecordStore {

#ifdef _WIN32
using Folder = const std::string &;
using Partial = void *;
#else
using Folder = int;
using Partial = int;
#endif

// Notes the named partial, open as partial, in folder; the record's path,
// or empty when none could be written (the partial of a front killed
// outright then stays, as any file the front cannot prove its own).
std::string note(Folder folder, Partial partial, const std::string &name);
void drop(const std::string &record);

// Called with the folder locked, so no front is writing into it: removes
// the partials recorded by fronts that are gone, when the name still holds
// that very file, reached without following links. Anything else stays.
void removeStale(Folder folder);

// Why no records can be kept, so that what a front killed outright leaves
// stays for good; empty when they can.
std::string unavailable();

// What both systems' stores share, in PartialRecordStore.cpp; the system
// files keep the system calls.

// A device (volume) and a file number.
using Numbers = std::pair<unsigned long long, unsigned long long>;

// The record of the named partial file, in folder, made by the running
// front: the process pid, started at start, in the boot bootId.
PartialRecord recordOf(std::string bootId, long long pid, unsigned long long start, Numbers folder,
                       Numbers file, std::string name, unsigned long long mountId = 0);

// Writes a record under a name of the front's own, "partial-PID-N", the
// first that writeNew makes new: writeNew makes the file under the name it
// is given, never taking over one that is there, and writes it whole. It
// answers whether it made the file, and the file's path once written whole
// (empty when it was made but not written whole, and removed again). The
// record's path, or empty.
struct RecordWrite
{
    bool made = false;
    std::string path;
};
std::string writeRecord(long long pid,
                        const std::function<RecordWrite(const std::string &name)> &writeNew);

// The record text holds, when it may speak of a partial in the folder with
// folderNumbers: a record of this boot names its own folder; numbers prove
// nothing across a restart, so one of another boot is always looked at
// (staleVerdict drops it). Nothing for a text that is not a record.
std::optional<PartialRecord> recordForFolder(const std::string &text, const std::string &bootId,
                                             Numbers folderNumbers);

}  // namespace PartialRecordStore

#endif
