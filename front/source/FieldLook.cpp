// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/FieldLook.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// Two seconds at 30 fps: enough pictures for the detector to settle, few
// enough that the look costs well under a second on a 1080p source.
constexpr const char *PicturesLookedAt = "60";

// How much more a picture's lines must match the neighbouring picture's
// other field than their own before the detector calls it interlaced.
// FFmpeg's 1.04 takes progressive pictures whose movement changes from one
// picture to the next (its testsrc2) for interlaced ones: those stay below
// 1.2, while interlaced sources in this program's tests stay above 1.5.
constexpr const char *InterlaceThreshold = "1.35";

// What the detector counted: each picture judged alone ("single") and
// judged with the pictures before it ("multiple").
struct Counts
{
    double topFirst = 0;
    double bottomFirst = 0;
    double progressive = 0;

    double interlaced() const { return topFirst + bottomFirst; }
};

// Interlaced only when most of the pictures that can be told are clearly
// so, at least a sixth of those looked at: still pictures and fades count
// for neither, and a few doubtful pictures among many do not decide.
bool looksInterlaced(const Counts &counts)
{
    return counts.interlaced() >= 10 && counts.interlaced() >= 4 * counts.progressive;
}

// "tt" or "bb" when one field order wins clearly, else empty.
std::string orderOf(const Counts &counts)
{
    if (counts.topFirst >= 4 * counts.bottomFirst)
        return "tt";
    if (counts.bottomFirst >= 4 * counts.topFirst)
        return "bb";
    return {};
}

}  // namespace

bool needsFieldLook(const SourceFacts &facts)
{
    // Codecs with no interlaced coding, whose streams FFprobe still leaves
    // unsaid; MJPEG, MPEG-4 Part 2 and raw pictures may hold woven fields.
    static const std::set<std::string> progressiveOnly{"theora", "gif", "apng", "png",
                                                       "webp",   "vp8", "vp9",  "av1"};
    const bool said = !facts.fieldOrder.empty() && facts.fieldOrder != "unknown";
    return facts.hasVideo && !said && progressiveOnly.count(facts.videoCodec) == 0;
}

std::vector<std::string> fieldLookArguments(const std::string &input)
{
    // clang-format off
    return {"-hide_banner", "-nostdin", "-v", "error", "-i", input, "-map", "0:v:0", "-frames:v",
            PicturesLookedAt, "-vf", std::string("idet=intl_thres=") + InterlaceThreshold
                + ",metadata=mode=print:file=-", "-f", "null", "-"};
    // clang-format on
}

std::string fieldOrderSeen(const std::string &lookOutput)
{
    // Each picture prints the running counts; the last ones are the verdict.
    Counts single;
    Counts multiple;
    std::istringstream lines(lookOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const double count = std::strtod(line.c_str() + equals + 1, nullptr);
        for (auto [prefix, counts] :
             {std::pair{"lavfi.idet.single.", &single}, {"lavfi.idet.multiple.", &multiple}}) {
            if (key.rfind(prefix, 0) != 0)
                continue;
            const std::string judged = key.substr(std::string(prefix).size());
            if (judged == "tff")
                counts->topFirst = count;
            else if (judged == "bff")
                counts->bottomFirst = count;
            else if (judged == "progressive")
                counts->progressive = count;
        }
    }
    // Both judgements have to agree, on the fields and on their order: a
    // progressive source deinterlaced loses half its lines for nothing.
    if (!looksInterlaced(single) || !looksInterlaced(multiple))
        return "progressive";
    const std::string order = orderOf(multiple);
    return order == orderOf(single) && !order.empty() ? order : "progressive";
}
