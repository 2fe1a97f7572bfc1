// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/ColourTags.h"

#include <map>

#include "source/SourceFilters.h"

namespace {

// Turns FFprobe's colour names into MPEG-4 Part 2 header numbers through two lookup tables, where
// an empty or unlisted name becomes 2, unspecified. A source whose filtered picture does not end
// in the BT.601 matrix gets no tags at all.
int codeOf(const std::map<std::string, int> &codes, const std::string &name)
{
    const auto found = codes.find(name);
    return found == codes.end() ? 2 : found->second;
}

}  // namespace

std::optional<ColourTags> colourTagsFor(const SourceFacts &facts)
{
    if (!facts.hasVideo || !endsInBt601Matrix(facts))
        return std::nullopt;
    ColourTags tags;
    if (isHdr(facts)) {
        tags.primaries = 1;
        tags.transfer = 1;
        return tags;
    }
    // As FFmpeg names them; BT.2020's have no number in MPEG-4 Part 2.
    static const std::map<std::string, int> primaries = {{"bt709", 1},     {"bt470m", 4},
                                                         {"bt470bg", 5},   {"smpte170m", 6},
                                                         {"smpte240m", 7}, {"film", 8}};
    static const std::map<std::string, int> transfers = {{"bt709", 1},     {"bt470m", 4},
                                                         {"bt470bg", 5},   {"smpte170m", 6},
                                                         {"smpte240m", 7}, {"linear", 8}};
    // An SDR source tagged bt2020 and bt2020-10 gets 2 for both, yet keeps the default matrix 6,
    // because the filters convert its matrix but not its primaries.
    tags.primaries = codeOf(primaries, facts.colorPrimaries);
    tags.transfer = codeOf(transfers, facts.colorTransfer);
    return tags;
}
