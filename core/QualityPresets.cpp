// SPDX-License-Identifier: GPL-3.0-or-later
#include "QualityPresets.h"

#include <stdexcept>

// Keeps the presets in one table, built on the first call and shared by reference afterwards, and
// looks a preset up by its number. The lookup goes by position and never reads a row's number, so
// the rows must stay in number order.
const std::array<QualityPreset, PresetCount> &qualityPresets()
{
    // The description lines quote the later of two repeated options: row 1 gives -b 800kb, then -b
    // 300kb, and says 300. A changed rate must be changed in both texts.
    static const std::array<QualityPreset, PresetCount> presets = {{
        {1,
         "Very Good Quality ",
         "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 300kb -r 30 -s 320x240 -ab 192 -ar 48000",
         {"Resolution: 320x240", "FPS and Video BitRate: 30 / 300",
          "Audio BitRate and SampleRate: 192 / 48000", "Best For: DVD / AVI / x264"}},
        {2,
         "Good Quality ",
         "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 160 -ar 48000",
         {"Resolution: 320x240", "FPS and Video BitRate: 30 / 200",
          "Audio BitRate and SampleRate: 160 / 48000", "Best For: DVD / AVI / RMVB"}},
        {3,
         "Average Quality",
         "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000",
         {"Resolution: 320x240", "FPS and Video BitRate: 30 / 150",
          "Audio BitRate and SampleRate: 128 / 48000", "Best For: FLV / SWF [ YouTube ]"}},
        {4,
         "Good Video / Average Sound",
         "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 128 -ar 48000",
         {"Resolution: 320x240", "FPS and Video BitRate: 30 / 200",
          "Audio BitRate and SampleRate: 128 / 48000", "Best For: Music Videos"}},
        {5,
         "Average Video / Good Sound ",
         "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 160 -ar 48000",
         {"Resolution: 320x240", "FPS and Video BitRate: 30 / 150",
          "Audio BitRate and SampleRate: 160 / 48000", "Best For: Music Videos"}},
    }};
    return presets;
}

const QualityPreset &qualityPreset(int number)
{
    // Must come before the indexing, which checks nothing: 0 would become -1 and, once cast, a
    // huge index.
    if (number < 1 || number > PresetCount)
        throw std::out_of_range("quality preset number out of range");
    // Numbers start at 1, indexes at 0: preset 5 is at index 4.
    return qualityPresets()[static_cast<std::size_t>(number - 1)];
}
