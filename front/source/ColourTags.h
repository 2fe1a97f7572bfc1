// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COLOURTAGS_H
#define COLOURTAGS_H

#include <optional>

#include "source/SourceFacts.h"

// The colour description an MPEG-4 Part 2 stream can carry in its visual
// object header, in that header's numbers (the same as H.273's for 1 to 8):
// 1 BT.709, 2 unspecified, 4 BT.470 M, 5 BT.470 B/G, 6 SMPTE 170M (BT.601),
// 7 SMPTE 240M, 8 film or linear.
struct ColourTags
{
    int primaries = 2;
    int transfer = 2;
    int matrix = 6;
    bool fullRange = false;
    int videoFormat = 5;  // unspecified: not PAL, NTSC, ...
};

// What the picture holds after the front's own filters for this source (see
// SourceFilters.h), which end in the BT.601 matrix and limited range: the
// primaries and transfer are the source's, or BT.709's once HDR was tone
// mapped, and unspecified where the source does not say. Empty for a
// matrix the filters leave as it is and that is not BT.601's.
std::optional<ColourTags> colourTagsFor(const SourceFacts &facts);

#endif
