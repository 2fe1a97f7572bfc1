// SPDX-License-Identifier: GPL-3.0-or-later
#include "avi/AviWalk.h"

#include <algorithm>

namespace {

// Each refill asks the file for at least this much, so the small reads of neighbouring chunk
// headers are mostly answered from memory.
constexpr std::size_t WindowBytes = 64 * 1024;

}  // namespace

AviWalk::AviWalk(std::istream &file)
    : m_file(file)
{
    m_file.seekg(0, std::ios::end);
    const std::streamoff end = m_file.tellg();
    // tellg() gives -1 on a stream that cannot be measured; the end is then 0 and eachChunk()
    // visits nothing.
    m_end = end > 0 ? std::uint64_t(end) : 0;
}

std::string AviWalk::readAt(std::uint64_t offset, std::size_t count)
{
    // A request is served from the window only when it lies wholly inside it; any other moves the
    // window to start at offset.
    if (offset < m_windowAt || offset + count > m_windowAt + m_window.size()) {
        m_window.assign(std::max(count, WindowBytes), '\0');
        m_windowAt = offset;
        // A read that ran into the file's end leaves the stream failed, and seekg() would then do
        // nothing.
        m_file.clear();
        m_file.seekg(std::streamoff(offset));
        m_file.read(m_window.data(), std::streamsize(m_window.size()));
        // Cut to what was really read, so that the filling zeros are never taken for the file's
        // bytes.
        m_window.resize(std::size_t(std::max<std::streamsize>(m_file.gcount(), 0)));
    }
    const std::size_t from = std::size_t(offset - m_windowAt);
    return from < m_window.size() ? m_window.substr(from, count) : std::string();
}

std::uint32_t AviWalk::littleEndian32At(std::uint64_t offset)
{
    const std::string bytes = readAt(offset, 4);
    std::uint32_t value = 0;
    // From the last byte down to the first: 10 02 00 00 gives 0x210, or 528. Bytes missing at the
    // file's end count as zeros.
    for (std::size_t byte = bytes.size(); byte-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[byte]);
    return value;
}

void AviWalk::eachChunk(std::uint64_t begin, std::uint64_t end,
                        const std::function<void(const AviChunk &)> &take)
{
    end = std::min(end, m_end);
    for (std::uint64_t at = begin; at + 8 <= end;) {
        const std::string id = readAt(at, 4);
        if (id.size() < 4)
            return;
        // The loop's condition keeps at + 8 within end, so the subtraction cannot wrap around.
        const AviChunk chunk{id, at + 8,
                             std::min<std::uint64_t>(littleEndian32At(at + 4), end - (at + 8))};
        take(chunk);
        at = chunk.body + chunk.size + (chunk.size % 2);  // chunks are padded to even sizes
    }
}

void AviWalk::eachChunkIn(const AviChunk &list, const std::function<void(const AviChunk &)> &take)
{
    // A list of fewer than 4 bytes begins past its own end here, and the loop takes no chunk.
    eachChunk(list.body + 4, list.body + list.size, take);
}

std::string AviWalk::typeOf(const AviChunk &list)
{
    return list.size >= 4 ? readAt(list.body, 4) : std::string();
}

std::optional<AviVideoStream> firstVideoStream(AviWalk &walk, const AviChunk &headerList)
{
    int number = 0;
    std::optional<AviVideoStream> video;
    const auto look = [&](const AviChunk &chunk) {
        if (!video && chunk.id == "strh" && chunk.size >= 4 && walk.readAt(chunk.body, 4) == "vids")
            video = AviVideoStream{number, chunk};
    };
    walk.eachChunkIn(headerList, [&](const AviChunk &chunk) {
        if (chunk.id == "LIST" && walk.typeOf(chunk) == "strl") {
            walk.eachChunkIn(chunk, look);
            // Lists of every stream type are counted, so a video list that comes after one sound
            // list gets number 1.
            ++number;
        } else {
            // A stream header left outside its list is read as well: some
            // small writers leave it so, and the length was always read there.
            look(chunk);
        }
    });
    return video;
}
