// SPDX-License-Identifier: GPL-3.0-or-later
// How an HDR source is brought down to SDR: its reference white, the level
// its graphics and diffuse whites are graded at, becomes SDR's white, so the
// picture looks like the SDR grade made beside it; only the highlights above
// it are rolled off.
#ifndef TONEMAPPING_H
#define TONEMAPPING_H

#include <string>
#include <vector>

#include "source/SourceFacts.h"

// The light levels of an HDR source, in nits (cd/m2).
struct HdrLevels
{
    // What SDR white stands for: BT.2408's 203 nits for PQ and HLG, or the
    // brightest the stream's own metadata says it holds when that is less.
    double referenceWhite = 203;
    // The brightest the source can hold: its content light level, else its
    // mastering display's peak, else 1000 nits (HLG's nominal display, and
    // what most PQ is mastered on).
    double peak = 1000;
};

// The levels of an HDR source from its facts (meaningless for SDR).
HdrLevels hdrLevelsOf(const SourceFacts &facts);

// The filter steps that take a small HDR picture to SDR in the BT.601
// matrix, limited range, as yuv420p: each conversion names what it takes and
// what it makes, so none depends on tags the source may lack. Untagged (or
// unknown) primaries and matrix are taken as BT.2020's, as PQ and HLG are
// made in them.
std::vector<std::string> toneMappingSteps(const SourceFacts &facts);

#endif
