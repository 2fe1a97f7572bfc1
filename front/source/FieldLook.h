// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FIELDLOOK_H
#define FIELDLOOK_H

#include <string>
#include <vector>

#include "source/SourceFacts.h"

// A short look at the start of a source whose stream does not say whether
// it is interlaced: FFmpeg's interlace detector over its first pictures.

// Whether the source needs the look: its stream does not say, and its
// codec can carry interlaced pictures at all.
bool needsFieldLook(const SourceFacts &facts);

// The arguments the real FFmpeg is run with for the look, after its path;
// its standard output is what fieldOrderSeen reads.
std::vector<std::string> fieldLookArguments(const std::string &input);

// The field order the detector saw, in FFprobe's words: "tt" or "bb" when
// it found most of the pictures it could tell interlaced in that order,
// judging each picture alone and with those before it alike; else
// "progressive".
std::string fieldOrderSeen(const std::string &lookOutput);

#endif
