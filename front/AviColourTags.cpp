#include "AviColourTags.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "TaggedHeader.h"

namespace {

// An Xvid header group takes about 50 bytes.
constexpr std::size_t GroupBytes = 256;

struct Chunk
{
    std::string id;
    std::uint64_t body = 0;
    std::uint64_t size = 0;
};

struct Tagged
{
    std::uint64_t at = 0;
    std::string group;
};

class AviWalk
{
public:
    explicit AviWalk(std::fstream &file) : m_file(file)
    {
        m_file.seekg(0, std::ios::end);
        m_end = std::uint64_t(m_file.tellg());
    }

    // Chunk headers follow each other closely: they are read a window at a
    // time, not one read each.
    std::string readAt(std::uint64_t offset, std::size_t count)
    {
        if (offset < m_windowAt || offset + count > m_windowAt + m_window.size()) {
            m_window.assign(std::max(count, WindowBytes), '\0');
            m_windowAt = offset;
            m_file.clear();
            m_file.seekg(std::streamoff(offset));
            m_file.read(m_window.data(), std::streamsize(m_window.size()));
            m_window.resize(std::size_t(std::max<std::streamsize>(m_file.gcount(), 0)));
        }
        const std::size_t from = std::size_t(offset - m_windowAt);
        return from < m_window.size() ? m_window.substr(from, count) : std::string();
    }

    // The chunks in [begin, end), their sizes cut to the file's end; a list's
    // body starts after its type.
    void eachChunk(std::uint64_t begin, std::uint64_t end, const std::function<void(const Chunk &)> &take)
    {
        end = std::min(end, m_end);
        for (std::uint64_t at = begin; at + 8 <= end;) {
            const std::string header = readAt(at, 8);
            if (header.size() < 8)
                return;
            Chunk chunk{header.substr(0, 4), at + 8, littleEndian32(header, 4)};
            chunk.size = std::min(chunk.size, end - chunk.body);
            take(chunk);
            at = chunk.body + chunk.size + (chunk.size % 2);  // chunks are padded to even sizes
        }
    }

    // The list type of a LIST or RIFF chunk.
    std::string typeOf(const Chunk &list) { return list.size >= 4 ? readAt(list.body, 4) : std::string(); }

    std::uint64_t end() const { return m_end; }

private:
    static std::uint64_t littleEndian32(const std::string &data, std::size_t offset)
    {
        std::uint64_t value = 0;
        for (int byte = 3; byte >= 0; --byte)
            value = (value << 8) | static_cast<unsigned char>(data[offset + std::size_t(byte)]);
        return value;
    }

    static constexpr std::size_t WindowBytes = 64 * 1024;

    std::fstream &m_file;
    std::uint64_t m_end = 0;
    std::string m_window;
    std::uint64_t m_windowAt = 0;
};

// The chunk id of the first video stream's pictures ("00dc" for stream 0),
// from the stream headers; empty when there is no video.
std::string videoChunkId(AviWalk &walk, const Chunk &headerList)
{
    int stream = 0;
    std::string id;
    walk.eachChunk(headerList.body + 4, headerList.body + headerList.size, [&](const Chunk &chunk) {
        if (!id.empty() || chunk.id != "LIST" || walk.typeOf(chunk) != "strl")
            return;
        walk.eachChunk(chunk.body + 4, chunk.body + chunk.size, [&](const Chunk &inner) {
            if (inner.id == "strh" && inner.size >= 4 && walk.readAt(inner.body, 4) == "vids" && stream < 100)
                id = std::string(1, char('0' + stream / 10)) + char('0' + stream % 10);
        });
        ++stream;
    });
    return id;
}

// The header groups of the video chunks in a movi list (or a rec list in
// it), each tagged; false when one cannot take the tags.
bool tagMovi(AviWalk &walk, const Chunk &list, const std::string &video, const ColourTags &tags,
             std::vector<Tagged> &tagged)
{
    bool taken = true;
    walk.eachChunk(list.body + 4, list.body + list.size, [&](const Chunk &chunk) {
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

} // namespace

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
    walk.eachChunk(0, walk.end(), [&](const Chunk &riff) {
        const std::string type = walk.typeOf(riff);
        if (!taken || riff.id != "RIFF" || (riff.body == 8 ? type != "AVI " : type != "AVIX"))
            return;
        walk.eachChunk(riff.body + 4, riff.body + riff.size, [&](const Chunk &chunk) {
            if (!taken || chunk.id != "LIST")
                return;
            const std::string listType = walk.typeOf(chunk);
            if (listType == "hdrl" && video.empty())
                video = videoChunkId(walk, chunk);
            else if (listType == "movi" && !video.empty())
                taken = tagMovi(walk, chunk, video, tags, tagged);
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
