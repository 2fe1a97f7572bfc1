#ifndef PRESETWORDS_H
#define PRESETWORDS_H

// A preset's option text as the words the program hands the encoder, read
// from the preset table, so that rows built on it follow a changed preset.
// Plain C++, no Qt, for the Windows tests too (they link vexorcore).

#include <sstream>
#include <string>
#include <vector>

#include "QualityPresets.h"

inline std::vector<std::string> presetOptionWords(int preset)
{
    std::vector<std::string> words;
    std::istringstream text(qualityPreset(preset).options);
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

#endif
