// SPDX-License-Identifier: GPL-3.0-or-later
#include "avi/AviDuration.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "avi/AviWalk.h"

namespace {

// The first video stream's length: frames times scale over rate, from its
// stream header (strh), which FFmpeg rewrites in place when it finishes.
std::optional<double> videoDuration(std::istream &file)
{
    AviWalk walk(file);
    std::optional<double> duration;
    walk.eachChunk(0, walk.end(), [&](const AviChunk &riff) {
        // A body at 8 follows a four-byte id and a four-byte size at the very start of the file,
        // so later RIFF parts are passed over.
        if (riff.body != 8 || riff.id != "RIFF" || walk.typeOf(riff) != "AVI ")
            return;
        walk.eachChunkIn(riff, [&](const AviChunk &list) {
            // The first header list that yields a duration settles it.
            if (duration || list.id != "LIST" || walk.typeOf(list) != "hdrl")
                return;
            const std::optional<AviVideoStream> video = firstVideoStream(walk, list);
            // The last field read below starts at 32 and takes four bytes, hence 36.
            if (!video || video->header.size < 36)
                return;
            // A scale of 1001, a rate of 30000 and a length of 300 frames give 300 * 1001 / 30000
            // = 10.01 seconds. As doubles, the product cannot overflow 32 bits.
            const double scale = walk.littleEndian32At(video->header.body + 20);
            const double rate = walk.littleEndian32At(video->header.body + 24);
            const double length = walk.littleEndian32At(video->header.body + 32);
            // A zero in either leaves the duration empty, and the division never sees a zero rate.
            if (scale != 0 && rate != 0)
                duration = length * scale / rate;
        });
    });
    return duration;
}

}  // namespace

std::optional<double> aviDurationSecondsFromHeader(const std::string &header)
{
    std::istringstream file(header);
    return videoDuration(file);
}

std::optional<double> aviDurationSeconds(const std::string &path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    return videoDuration(file);
}
