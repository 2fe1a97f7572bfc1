// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMFILE_H
#define PROGRAMFILE_H

#include <functional>
#include <string>

// What is at a path that is to be started as a program, links followed.
struct ProgramFileCheck
{
    enum State {
        Program,        // a file we may run
        Missing,        // nothing there, or a link to nothing
        NotAFile,       // a folder or other non-file
        NotExecutable,  // a file we may not run (POSIX only)
    };

    State state = Program;
    std::string detail;  // the system's own reason, where it gave one

    bool isProgram() const { return state == Program; }
};

// On Windows the path is UTF-8, and any file is a program.
ProgramFileCheck checkProgramFile(const std::string &path);
bool isProgramFile(const std::string &path);

// The separator of the folders in PATH: ':' on POSIX, ';' on Windows.
extern const char SearchPathSeparator;

// name in folder, as the system writes it; a Windows folder written in
// quotes loses them. The search path is split at every separator before
// this, quotes or not, so a folder whose name holds one is not found.
std::string pathInFolder(std::string folder, const std::string &name);

// The first program called name in the folders of searchPath, in order,
// that accept also takes (when given); empty if none. Empty entries are
// passed over rather than read as the current folder: whatever folder the
// caller was started in, a program found there by accident is not the one
// the user installed.
std::string findInSearchPath(const std::string &name, const std::string &searchPath,
                             const std::function<bool(const std::string &)> &accept = {});

#endif
