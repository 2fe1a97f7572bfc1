#include "source/SoundMixdown.h"

int mixdownChannels(const SourceFacts &facts)
{
    return facts.hasAudio && facts.audioChannels > HandheldChannels ? HandheldChannels : 0;
}
