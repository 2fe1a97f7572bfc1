// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding the tone-mapping chain of an HDR source from its facts alone.
#include "source/ToneMapping.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "source/SourceFilters.h"

namespace {

// BT.2408's level for graphics and diffuse white, in PQ and HLG alike.
constexpr double ReferenceWhiteNits = 203;
// HLG's nominal display peak, and the usual PQ mastering peak when the
// stream does not say.
constexpr double NominalPeakNits = 1000;
// Metadata outside these levels is taken as wrong rather than believed: a
// stream saying its brightest is 5 nits would come out blinding.
constexpr double LeastBelievedNits = 100;
constexpr double MostBelievedNits = 10000;
// Below this share of reference white the picture is left exactly as graded
// (linear light, 91 % of the SDR signal); the highlights above it up to the
// peak share the rest. Measured on a test card graded in SDR and made PQ and
// HLG: 0.8 keeps the grey-to-white step whole (92 of 92 levels), where tonemap's default 0.3
// left 69 and 0.5 left 79 (docs/measurements.md).
constexpr const char *KneeShare = "0.8";

std::string zscaleName(const std::map<std::string, std::string> &names, const std::string &tag,
                       const std::string &otherwise)
{
    const auto found = names.find(tag);
    return found == names.end() ? otherwise : found->second;
}

// The primaries as zscale names them; BT.2020's when unsaid or unknown.
std::string primariesOf(const SourceFacts &facts)
{
    static const std::map<std::string, std::string> names = {
        {"bt709", "709"}, {"bt2020", "2020"}, {"smpte170m", "170m"}};
    return zscaleName(names, facts.colorPrimaries, "2020");
}

// The matrix as zscale names it; BT.2020's (non-constant luminance) when
// unsaid, unknown, or RGB, which a YUV stream cannot be in.
std::string matrixOf(const SourceFacts &facts)
{
    static const std::map<std::string, std::string> names = {{"bt709", "709"},
                                                             {"bt2020nc", "2020_ncl"},
                                                             {"bt2020c", "2020_cl"},
                                                             {"smpte170m", "170m"},
                                                             {"bt470bg", "470bg"}};
    return zscaleName(names, facts.colorSpace, "2020_ncl");
}

bool isBelieved(double nits)
{
    return nits >= LeastBelievedNits && nits <= MostBelievedNits;
}

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

HdrLevels hdrLevelsOf(const SourceFacts &facts)
{
    HdrLevels levels;
    // HLG is relative to its display: its 75 % signal is 203 nits on the
    // nominal 1000-nit one, whatever the stream says it was mastered on.
    if (facts.colorTransfer == "arib-std-b67")
        return levels;
    if (isBelieved(facts.contentPeakNits))
        levels.peak = facts.contentPeakNits;
    else if (isBelieved(facts.masteringPeakNits))
        levels.peak = facts.masteringPeakNits;
    levels.referenceWhite = std::min(ReferenceWhiteNits, levels.peak);
    return levels;
}

std::vector<std::string> toneMappingSteps(const SourceFacts &facts)
{
    const HdrLevels levels = hdrLevelsOf(facts);
    const std::string primaries = primariesOf(facts);
    // Linear light with reference white at 1.0 (npl) and BT.2020's colours
    // in BT.709's, in one step (two cost a tenth of the tone mapping's time
    // for the same picture, byte for byte), the highlights above the knee rolled off towards the
    // peak in reference whites (tonemap reads its own peak in 100-nit units, which this scale is
    // not), with no desaturation greying the rest, then the SDR curve in the BT.601 matrix.
    return {"zscale=transferin=" + facts.colorTransfer + ":primariesin=" + primaries + ":matrixin="
                + matrixOf(facts) + ":rangein=" + (isFullRange(facts) ? "full" : "limited")
                + ":transfer=linear:primaries=709:npl=" + fixed(levels.referenceWhite, 0),
            "format=gbrpf32le",
            std::string("tonemap=tonemap=mobius:param=") + KneeShare
                + ":desat=0:peak=" + fixed(levels.peak / levels.referenceWhite, 3),
            "zscale=transferin=linear:primariesin=709:transfer=709:primaries=709:matrix=170m:range="
            "limited",
            "format=yuv420p"};
}
