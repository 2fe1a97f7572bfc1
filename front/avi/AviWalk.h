// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AVIWALK_H
#define AVIWALK_H

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

// One chunk of a RIFF file: its id, where its body starts and its size, cut
// to the file's end. A list's body starts with its type.
struct AviChunk
{
    std::string id;
    std::uint64_t body = 0;
    std::uint64_t size = 0;
};

// Walks an AVI file chunk by chunk, reading only chunk headers and what is
// asked for, a window at a time: chunk headers follow each other closely,
// and a file of a few gigabytes is walked without reading its pictures.
class AviWalk
{
public:
    explicit AviWalk(std::istream &file);

    // count bytes from offset, fewer at the file's end.
    std::string readAt(std::uint64_t offset, std::size_t count);
    std::uint32_t littleEndian32At(std::uint64_t offset);

    // The chunks in [begin, end), in order.
    void eachChunk(std::uint64_t begin, std::uint64_t end,
                   const std::function<void(const AviChunk &)> &take);
    // The chunks of a list, after its type.
    void eachChunkIn(const AviChunk &list, const std::function<void(const AviChunk &)> &take);
    // The list type of a LIST or RIFF chunk.
    std::string typeOf(const AviChunk &list);

    std::uint64_t end() const { return m_end; }

private:
    std::istream &m_file;
    std::uint64_t m_end = 0;
    std::string m_window;
    std::uint64_t m_windowAt = 0;
};

// The first video stream of an AVI's header list (hdrl): its number, which
// names its chunks ("00dc" for stream 0), and its stream header (strh).
struct AviVideoStream
{
    int number = 0;
    AviChunk header;
};
std::optional<AviVideoStream> firstVideoStream(AviWalk &walk, const AviChunk &headerList);

#endif
