// SPDX-License-Identifier: GPL-3.0-or-later
// Where a start of the Windows program works: the rules, apart from the
// step that follows them (StartFolder), so they are tested on any system.

#ifndef STARTFOLDERPLAN_H
#define STARTFOLDERPLAN_H

#include <QString>

// What the program finds when it starts.
struct StartFacts
{
    QString current;           // the folder it was started in
    QString programFolder;     // the folder of its own .exe (where the front is installed)
    bool installed;            // the installer put it there: its uninstaller is beside it
    bool currentHoldsEncoder;  // an ffmpeg.exe in the folder it was started in
    QString videos;            // the user's Videos folder; empty when the system names none
};

// What it is to do about its work folder.
struct StartPlan
{
    bool stay = true;  // work where started
    QString work;      // otherwise: the folder to make, copy the front into and work in
    QString problem;   // not empty: there is nowhere to work, in words for the user
};

// The folder for converted videos inside the Videos folder.
extern const char *const WorkFolderName;

// The program as deployed, a portable folder, works where it is started, as
// on Linux. Installed, started from a folder of the user's that holds an
// ffmpeg.exe, it works there too. Started from the Start menu (whose entry
// starts it in its own folder, under Program Files, where the user cannot
// write, and whose ffmpeg.exe does not count) or from anywhere without an
// encoder, it works in Videos\Vexor Video Converter, where output.avi lands
// where people look. Folders are compared as Windows does: in any letter
// case, with either slash.
StartPlan planStartFolder(const StartFacts &facts);

// What is at the front's place in the work folder.
enum class FoundFront {
    Missing,     // nothing: the front is copied there
    Ours,        // the copy of the installed front: kept
    OlderFront,  // a front of another version (an older install): replaced
    UsersOwn,    // anything else (FFmpeg itself, a file of the user's): kept, never replaced
};

// Whether the work folder gets a fresh copy of the installed front.
bool copiesFront(FoundFront found);

#endif
