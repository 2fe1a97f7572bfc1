// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SoundMixdown.h"

// Six channels give 2; stereo, or an untold count of 0, gives 0.
int mixdownChannels(const SourceFacts &facts)
{
    return facts.hasAudio && facts.audioChannels > HandheldChannels ? HandheldChannels : 0;
}
