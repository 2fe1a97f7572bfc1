// SPDX-License-Identifier: GPL-3.0-or-later
// The completeness of an AVI file, read from its chunk headers alone.
#include "avi/AviWhole.h"

#include <filesystem>
#include <fstream>

#include "avi/AviWalk.h"

namespace {

// What the first RIFF chunk holds, of what a finished file needs.
struct FirstRiff
{
    bool headerList = false;
    bool pictureList = false;
    bool index = false;
};

// The chunk's size as stated, not cut to the file's end as AviWalk cuts it:
// true when the stated size fits inside [chunk, end).
bool statedSizeFits(AviWalk &walk, std::uint64_t chunkAt, std::uint64_t end)
{
    const std::uint64_t stated = walk.littleEndian32At(chunkAt + 4);
    return chunkAt + 8 + stated <= end;
}

FirstRiff lookInto(AviWalk &walk, const AviChunk &riff)
{
    FirstRiff first;
    walk.eachChunkIn(riff, [&](const AviChunk &chunk) {
        if (chunk.id == "LIST" && walk.typeOf(chunk) == "hdrl")
            first.headerList = true;
        // The pictures' list must state its size too: FFmpeg writes it last.
        if (chunk.id == "LIST" && walk.typeOf(chunk) == "movi")
            first.pictureList =
                first.headerList && statedSizeFits(walk, chunk.body - 8, riff.body + riff.size);
        if (chunk.id == "idx1" && first.pictureList)
            first.index = true;
    });
    return first;
}

}  // namespace

bool aviIsWhole(std::istream &file)
{
    AviWalk walk(file);
    const std::uint64_t end = walk.end();
    std::uint64_t at = 0;
    int riffs = 0;
    FirstRiff first;
    while (at + 8 <= end) {
        if (walk.readAt(at, 4) != "RIFF" || !statedSizeFits(walk, at, end))
            return false;
        const AviChunk riff{"RIFF", at + 8, walk.littleEndian32At(at + 4)};
        const std::string type = walk.typeOf(riff);
        if (type != (riffs == 0 ? "AVI " : "AVIX"))
            return false;
        if (riffs == 0)
            first = lookInto(walk, riff);
        ++riffs;
        at = riff.body + riff.size + (riff.size % 2);
    }
    // Nothing may follow the last chunk; a large file's later chunks are
    // indexed from its header, a small one's by the index after its pictures.
    if (riffs == 0 || at < end || !first.headerList || !first.pictureList)
        return false;
    return riffs > 1 || first.index;
}

bool aviIsWhole(const std::string &path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    return file && aviIsWhole(file);
}
