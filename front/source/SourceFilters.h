// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOURCEFILTERS_H
#define SOURCEFILTERS_H

#include <string>
#include <vector>

#include "source/SourceFacts.h"

// What a source needs on its way into a small SD picture of a fixed size,
// as the handheld shows it: the picture fitted whole, with square pixels and
// black bars, never stretched or cropped; HDR tone-mapped to SDR; the BT.601
// matrix and limited range SD players assume; interlaced fields made whole;
// many-channel sound mixed down to stereo. A 4:3 square-pixel progressive
// SDR source with mono or stereo sound needs nothing.
struct SourceFilters
{
    // The steps of the video filter chain, in order; empty for none.
    std::vector<std::string> video;
    // The number of sound channels to mix down to; 0 leaves them as they
    // are (mixdownChannels, SoundMixdown.h).
    int audioChannels = 0;
};

SourceFilters sourceFilters(const SourceFacts &facts, int width, int height);

// Full range, by its tag or by a JPEG-style (yuvj) pixel format, which is
// often all such a source says.
bool isFullRange(const SourceFacts &facts);
// HDR: PQ or HLG, which the filters tone-map to SDR.
bool isHdr(const SourceFacts &facts);
// Whether the picture the filters make is in the BT.601 matrix: HDR, BT.709
// and BT.2020 sources are converted to it, and BT.601 and untagged sources
// are in it already. Other matrices are left as they are.
bool endsInBt601Matrix(const SourceFacts &facts);

// The displayed size of the source: its stored size with its pixel shape
// applied, turned as FFmpeg turns it upright on decoding. 0x0 when unknown.
struct DisplaySize
{
    double width = 0;
    double height = 0;
};
DisplaySize displaySizeOf(const SourceFacts &facts);

#endif
