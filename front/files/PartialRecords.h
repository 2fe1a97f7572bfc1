#ifndef PARTIALRECORDS_H
#define PARTIALRECORDS_H

#include <string>

// The records of named partials (see PartialRecord.h), kept in the user's
// own state folder, $XDG_STATE_HOME/vexor-video-converter/partials (by
// default ~/.local/state/...): nobody else can write there, so nobody can
// make a front remove a file by writing a record. A folder on FAT has no
// owners, and a record kept in it beside the partial would prove nothing.
// It outlives a logout, which a stick plugged in all along does too.
//
// On Windows they are kept in %LOCALAPPDATA%\vexor-video-converter\partials,
// the user's own, and every named partial is recorded: Windows has no
// unnamed files. The folder is given by its path there, and the partial as
// the front holds it open (a HANDLE).
namespace PartialRecords {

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

} // namespace PartialRecords

#endif
