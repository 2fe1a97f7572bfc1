// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an AVI file FFmpeg wrote was finished: its sizes and its index
// are written last, when FFmpeg closes the file, so a file whose writing
// failed near its end (a full disk) lacks them, whatever FFmpeg's exit
// status says.
#ifndef AVIWHOLE_H
#define AVIWHOLE_H

#include <istream>
#include <string>

// An AVI whose RIFF chunks (the first "AVI ", then any "AVIX" of a large
// file) state sizes that fill the file exactly, whose first holds its
// header list and its pictures' list, and, when it is the only one, the
// index after them. A file FFmpeg is still writing, or could not finish,
// states sizes of 0xFFFFFFFF or more than the file holds.
bool aviIsWhole(std::istream &file);
bool aviIsWhole(const std::string &path);

#endif
