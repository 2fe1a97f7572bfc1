// SPDX-License-Identifier: GPL-3.0-or-later
#include "avi/AviColourTags.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "avi/AviWalk.h"
#include "avi/TaggedHeader.h"

namespace {

// An Xvid header group takes about 50 bytes.
constexpr std::size_t GroupBytes = 256;

struct Tagged
{
    std::uint64_t at = 0;
    std::string group;
};

// The header groups of the video chunks in a movi list (or a rec list in
// it), each tagged; false when one cannot take the tags.
bool tagMovi(AviWalk &walk, const AviChunk &list, const std::string &video, const ColourTags &tags,
             std::vector<Tagged> &tagged)
{
    bool taken = true;
    walk.eachChunkIn(list, [&](const AviChunk &chunk) {
        if (!taken)
            return;
        if (chunk.id == "LIST" && walk.typeOf(chunk) == "rec ") {
            taken = tagMovi(walk, chunk, video, tags, tagged);
            return;
        }
        if (chunk.id != video + "dc" && chunk.id != video + "db")
            return;
        const std::size_t start = std::size_t(std::min<std::uint64_t>(chunk.size, GroupBytes));
        const std::string group = headerGroupOf(walk.readAt(chunk.body, start));
        if (group.empty())
            return;
        const std::optional<std::string> rewritten = taggedHeaderGroup(group, tags);
        if (rewritten)
            tagged.push_back({chunk.body, *rewritten});
        taken = rewritten.has_value();
    });
    return taken;
}

}  // namespace

std::size_t tagAviColours(const std::string &path, const ColourTags &tags)
{
    std::fstream file;
    // Unbuffered: each write goes straight to the file, a header group in
    // one write.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(std::filesystem::u8path(path), std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return 0;
    AviWalk walk(file);
    std::string video;
    std::vector<Tagged> tagged;
    bool taken = true;
    walk.eachChunk(0, walk.end(), [&](const AviChunk &riff) {
        const std::string type = walk.typeOf(riff);
        if (!taken || riff.id != "RIFF" || (riff.body == 8 ? type != "AVI " : type != "AVIX"))
            return;
        walk.eachChunkIn(riff, [&](const AviChunk &chunk) {
            if (!taken || chunk.id != "LIST")
                return;
            const std::string listType = walk.typeOf(chunk);
            if (listType == "hdrl" && video.empty()) {
                // Its chunks are named by its number: "00dc" for stream 0.
                if (const auto stream = firstVideoStream(walk, chunk);
                    stream && stream->number < 100)
                    video = {char('0' + stream->number / 10), char('0' + stream->number % 10)};
            } else if (listType == "movi" && !video.empty()) {
                taken = tagMovi(walk, chunk, video, tags, tagged);
            }
        });
    });
    if (!taken)
        return 0;
    // The walk may have read up to the file's end, which stops a stream.
    file.clear();
    for (const Tagged &group : tagged) {
        file.seekp(std::streamoff(group.at));
        file.write(group.group.data(), std::streamsize(group.group.size()));
    }
    file.flush();
    return file ? tagged.size() : 0;
}
