// SPDX-License-Identifier: GPL-3.0-or-later
// Walks an AVI's movi lists and adds up the video stream's chunks.
#include "avi/AviVideoBytes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "avi/AviWalk.h"

namespace {

std::optional<std::uintmax_t> videoBytes(std::istream &file)
{
    AviWalk walk(file);
    std::optional<int> stream;
    std::uintmax_t bytes = 0;
    // A chunk of stream N is named by N in two digits, then dc (compressed)
    // or db (uncompressed); a rec list groups chunks and is walked too.
    std::string prefix;
    std::function<void(const AviChunk &)> take = [&](const AviChunk &chunk) {
        if (chunk.id == "LIST" && walk.typeOf(chunk) == "rec ") {
            walk.eachChunkIn(chunk, take);
        } else if (chunk.id == prefix + "dc" || chunk.id == prefix + "db") {
            bytes += chunk.size;
        }
    };
    walk.eachChunk(0, walk.end(), [&](const AviChunk &riff) {
        if (riff.id != "RIFF")
            return;
        const std::string type = walk.typeOf(riff);
        if (type != "AVI " && type != "AVIX")
            return;
        walk.eachChunkIn(riff, [&](const AviChunk &list) {
            if (list.id != "LIST")
                return;
            const std::string listType = walk.typeOf(list);
            if (listType == "hdrl" && !stream) {
                if (const std::optional<AviVideoStream> video = firstVideoStream(walk, list)) {
                    stream = video->number;
                    const char digits[] = {char('0' + video->number / 10 % 10),
                                           char('0' + video->number % 10), 0};
                    prefix = digits;
                }
            } else if (listType == "movi" && stream) {
                walk.eachChunkIn(list, take);
            }
        });
    });
    if (!stream)
        return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::uintmax_t> aviVideoBytesOf(const std::string &contents)
{
    std::istringstream file(contents);
    return videoBytes(file);
}

std::optional<std::uintmax_t> aviVideoBytes(const std::string &path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    return videoBytes(file);
}
