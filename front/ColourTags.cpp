#include "ColourTags.h"

#include <map>

namespace {

int codeOf(const std::map<std::string, int> &codes, const std::string &name)
{
    const auto found = codes.find(name);
    // An empty or unlisted name gives 2, so "bt709" primaries with an unknown transfer become 1
    // and 2.
    return found == codes.end() ? 2 : found->second;
}

} // namespace

std::optional<ColourTags> colourTagsFor(const SourceFacts &facts)
{
    if (!facts.hasVideo)
        return std::nullopt;
    ColourTags tags;
    if (facts.colorTransfer == "smpte2084" || facts.colorTransfer == "arib-std-b67") {
        tags.primaries = 1;
        tags.transfer = 1;
        return tags;
    }
    // The matrices the filters convert from, and BT.601's own; an untagged
    // source is taken as BT.601, as the filters take it.
    static const char *const known[] = {"", "smpte170m", "bt470bg", "bt709", "bt2020nc", "bt2020c"};
    bool converted = false;
    for (const char *matrix : known)
        converted = converted || facts.colorSpace == matrix;
    if (!converted)
        return std::nullopt;
    // As FFmpeg names them; BT.2020's have no number in MPEG-4 Part 2.
    static const std::map<std::string, int> primaries = {
        {"bt709", 1}, {"bt470m", 4}, {"bt470bg", 5}, {"smpte170m", 6}, {"smpte240m", 7}, {"film", 8}};
    static const std::map<std::string, int> transfers = {
        {"bt709", 1}, {"bt470m", 4}, {"bt470bg", 5}, {"smpte170m", 6}, {"smpte240m", 7}, {"linear", 8}};
    tags.primaries = codeOf(primaries, facts.colorPrimaries);
    tags.transfer = codeOf(transfers, facts.colorTransfer);
    return tags;
}
