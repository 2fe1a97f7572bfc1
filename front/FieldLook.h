#ifndef FIELDLOOK_H
#define FIELDLOOK_H

#include <string>
#include <vector>

// A short look at the start of a source whose stream does not say whether
// it is interlaced: FFmpeg's interlace detector over its first pictures.

// The arguments the real FFmpeg is run with for the look, after its path;
// its standard output is what fieldOrderSeen reads.
std::vector<std::string> fieldLookArguments(const std::string &input);

// The field order the detector saw, in FFprobe's words: "tt" or "bb" when
// it found most of the pictures it could tell interlaced in that order,
// judging each picture alone and with those before it alike; else
// "progressive".
std::string fieldOrderSeen(const std::string &lookOutput);

#endif
