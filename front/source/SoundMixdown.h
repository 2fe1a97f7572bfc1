// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOUNDMIXDOWN_H
#define SOUNDMIXDOWN_H

#include "source/SourceFacts.h"

// The most sound channels a handheld plays: two, left and right.
constexpr int HandheldChannels = 2;

// The number of channels the source's sound is mixed down to on its way
// into the handheld: HandheldChannels for sound with more of them, 0 (left
// as it is) for mono, stereo, no sound or a count FFprobe did not tell.
int mixdownChannels(const SourceFacts &facts);

#endif
