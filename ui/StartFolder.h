// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up step that puts the program in its work folder.

#ifndef STARTFOLDER_H
#define STARTFOLDER_H

#include <QString>

// On Windows, follows planStartFolder: makes Videos\Vexor Video Converter
// when needed, copies the installed front there as ffmpeg.exe (the program
// runs the encoder from its work folder), enters it, and has Open Video
// open in the Videos folder first. On Linux the installed command
// (scripts/vexor-video-converter.in) does this before the program starts,
// and this does nothing. False, with problem set in words for the user,
// when the program has nowhere to work.
bool enterStartFolder(QString &problem);

#endif
