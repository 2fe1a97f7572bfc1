#include "AviDuration.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

// The stream headers sit in the first few kilobytes; FFmpeg writes them
// there and rewrites them in place when it finishes.
constexpr std::size_t HeaderBytes = 64 * 1024;

std::uint32_t readLittleEndian32(const std::string &data, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int byte = 3; byte >= 0; --byte)
        value = (value << 8) | static_cast<unsigned char>(data[offset + std::size_t(byte)]);
    return value;
}

// Looks through the chunks in data[begin, end) for the first video stream
// header, going into the header lists.
std::optional<double> findVideoDuration(const std::string &data, std::size_t begin, std::size_t end)
{
    std::size_t offset = begin;
    while (offset + 8 <= end) {
        const std::string id = data.substr(offset, 4);
        const std::size_t size = readLittleEndian32(data, offset + 4);
        const std::size_t body = offset + 8;
        const std::size_t bodyEnd = std::min(end, body + size);

        if (id == "LIST" && body + 4 <= bodyEnd) {
            const std::string listType = data.substr(body, 4);
            if (listType == "hdrl" || listType == "strl") {
                if (const auto duration = findVideoDuration(data, body + 4, bodyEnd))
                    return duration;
            }
        } else if (id == "strh" && body + 36 <= bodyEnd && data.compare(body, 4, "vids") == 0) {
            const double scale = readLittleEndian32(data, body + 20);
            const double rate = readLittleEndian32(data, body + 24);
            const double length = readLittleEndian32(data, body + 32);
            if (scale == 0 || rate == 0)
                return std::nullopt;
            return length * scale / rate;
        }
        offset = body + size + (size % 2);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

} // namespace

std::optional<double> aviDurationSecondsFromHeader(const std::string &header)
{
    if (header.size() < 12 || header.compare(0, 4, "RIFF") != 0 || header.compare(8, 4, "AVI ") != 0)
        return std::nullopt;
    return findVideoDuration(header, 12, header.size());
}

std::optional<double> aviDurationSeconds(const std::string &path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string header(HeaderBytes, '\0');
    file.read(header.data(), std::streamsize(header.size()));
    header.resize(std::size_t(file.gcount()));
    return aviDurationSecondsFromHeader(header);
}
