// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUALITYPRESETS_H
#define QUALITYPRESETS_H

#include <array>
#include <string>

// One row of the fixed table the settings dialog offers.
struct QualityPreset
{
    int number;                        // 1 to 5, top to bottom in the dialog
    std::string caption;               // radio button text, trailing spaces kept
    std::string options;               // encoder option text, used unchanged
    std::array<std::string, 4> lines;  // the dialog's four description lines
};

constexpr int PresetCount = 5;
constexpr int DefaultPreset = 1;

const std::array<QualityPreset, PresetCount> &qualityPresets();

// Preset 1 to 5; any other number is a programming error.
const QualityPreset &qualityPreset(int number);

#endif
