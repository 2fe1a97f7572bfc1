#include "FieldLook.h"

#include <cstdlib>
#include <sstream>

namespace {

// Two seconds at 30 fps: enough pictures for the detector to settle, few
// enough that the look costs well under a second on a 1080p source.
constexpr const char *PicturesLookedAt = "60";

} // namespace

std::vector<std::string> fieldLookArguments(const std::string &input)
{
    return {"-hide_banner", "-nostdin", "-v", "error", "-i", input, "-map", "0:v:0", "-frames:v",
            PicturesLookedAt, "-vf", "idet,metadata=mode=print:file=-", "-f", "null", "-"};
}

std::string fieldOrderSeen(const std::string &lookOutput)
{
    // Each picture prints the running counts of the detector's judgement
    // over several pictures; the last counts are the verdict.
    double topFirst = 0;
    double bottomFirst = 0;
    double progressive = 0;
    std::istringstream lines(lookOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const double count = std::strtod(line.c_str() + equals + 1, nullptr);
        if (key == "lavfi.idet.multiple.tff")
            topFirst = count;
        else if (key == "lavfi.idet.multiple.bff")
            bottomFirst = count;
        else if (key == "lavfi.idet.multiple.progressive")
            progressive = count;
    }
    // Pictures it cannot tell (still ones, fades) count for neither.
    if (topFirst + bottomFirst <= 2 * progressive || topFirst + bottomFirst < 10)
        return "progressive";
    return topFirst >= bottomFirst ? "tt" : "bb";
}
