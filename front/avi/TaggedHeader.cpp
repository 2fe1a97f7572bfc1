// SPDX-License-Identifier: GPL-3.0-or-later
#include "avi/TaggedHeader.h"

#include <vector>

namespace {

// The length is given because the literal starts with zero bytes; read as a C string it would be
// empty.
const std::string StartCode("\0\0\1", 3);
constexpr unsigned char VisualObject = 0xb5;
constexpr unsigned char UserData = 0xb2;
constexpr unsigned char Picture = 0xb6;
const std::string XvidBuild = "XviD";

// What follows one start code: its code and the bytes up to the next.
struct Unit
{
    unsigned char code = 0;
    std::string payload;
};

// Cuts the group at its start codes, so that joining code and payload again gives the same bytes.
// A start code at the very end with no code byte after it is dropped, and the size check in
// taggedHeaderGroup() then refuses the group.
std::vector<Unit> unitsOf(const std::string &group)
{
    std::vector<Unit> units;
    if (group.compare(0, 3, StartCode) != 0)
        return units;
    for (std::size_t at = 0; at + 4 <= group.size();) {
        // The search starts after this unit's own four bytes, or it would find the same start code
        // again.
        const std::size_t next = group.find(StartCode, at + 4);
        const std::size_t end = next == std::string::npos ? group.size() : next;
        units.push_back(
            {static_cast<unsigned char>(group[at + 3]), group.substr(at + 4, end - at - 4)});
        at = end;
    }
    return units;
}

bool isVideoObjectLayer(unsigned char code)
{
    return code >= 0x20 && code <= 0x2f;
}

// Bits, the most significant first. Reading past the end gives zeros and
// marks the reader failed.
class BitReader
{
public:
    explicit BitReader(const std::string &bytes)
        : m_bytes(bytes)
    {}
    unsigned read(int count)
    {
        unsigned value = 0;
        for (int bit = 0; bit < count; ++bit) {
            if (left() == 0) {
                m_failed = true;
                // The bits already taken for this value are dropped with it; callers ask failed()
                // once after several reads.
                return 0;
            }
            const unsigned char byte = static_cast<unsigned char>(m_bytes[m_position / 8]);
            // Position 0 is the top bit of the first byte (shift 7), position 9 the second bit of
            // the next one (shift 6).
            value = (value << 1) | ((byte >> (7 - m_position % 8)) & 1u);
            ++m_position;
        }
        return value;
    }
    std::size_t left() const { return m_bytes.size() * 8 - m_position; }
    bool failed() const { return m_failed; }

private:
    // Only a reference: the payload must outlive the reader.
    const std::string &m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

class BitWriter
{
public:
    void put(unsigned value, int count)
    {
        // Just the low count bits are written, the highest of them first: put(5, 4) writes 0101.
        for (int bit = count - 1; bit >= 0; --bit) {
            // A fresh zero byte is added when the last one is full, so back() below is always the
            // byte being filled and only ones need setting.
            if (m_used % 8 == 0)
                m_bytes += '\0';
            if ((value >> bit) & 1u)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> (m_used % 8)));
            ++m_used;
        }
    }
    void copy(BitReader &from)
    {
        while (from.left() > 0)
            put(from.read(1), 1);
    }
    // A header's end: a zero, then ones up to the byte.
    void stuff()
    {
        // The zero is written even when the bits already end on a byte, which then adds a whole
        // byte, 0x7f.
        put(0, 1);
        while (m_used % 8 != 0)
            put(1, 1);
    }
    const std::string &bytes() const { return m_bytes; }
    bool aligned() const { return m_used % 8 == 0; }

private:
    std::string m_bytes;
    std::size_t m_used = 0;
};

// What is left is a header's end and nothing else.
bool isStuffing(BitReader &in)
{
    // Stuffing takes 1 to 8 bits, so more than that means fields this code does not know.
    if (in.left() == 0 || in.left() > 8 || in.read(1) != 0)
        return false;
    while (in.left() > 0) {
        if (in.read(1) != 1)
            return false;
    }
    return true;
}

// A video visual object header without a signal type, with one.
std::optional<std::string> taggedVisualObject(const std::string &payload, const ColourTags &tags)
{
    // The result is always 4 bytes longer. Without the version fields, 6 bits and stuffing fill 1
    // byte, and the 35 bits written here fill 5; with them it is 2 bytes and 6.
    BitReader in(payload);
    BitWriter out;
    const unsigned identified = in.read(1);
    out.put(identified, 1);
    if (identified)
        out.put(in.read(7), 7);  // version and priority
    const unsigned type = in.read(4);
    const unsigned signalType = in.read(1);
    // Only type 1 without a signal type is taken, and only if nothing but stuffing follows, so no
    // field is lost in the rewriting.
    if (type != 1 || signalType != 0 || !isStuffing(in) || in.failed())
        return std::nullopt;
    out.put(type, 4);
    out.put(1, 1);
    out.put(unsigned(tags.videoFormat), 3);
    out.put(tags.fullRange ? 1 : 0, 1);
    out.put(1, 1);  // a colour description follows
    out.put(unsigned(tags.primaries), 8);
    out.put(unsigned(tags.transfer), 8);
    out.put(unsigned(tags.matrix), 8);
    out.stuff();
    return out.bytes();
}

// The layer with its square pixels in the short form when they are written
// in the long one; as it was otherwise.
std::optional<std::string> shortPixelShape(const std::string &payload)
{
    // The long form takes 4 + 8 + 8 bits and the short one 4, so the layer shrinks by exactly 2
    // bytes and the bits copied after it keep their place within a byte.
    BitReader in(payload);
    BitWriter out;
    out.put(in.read(1), 1);  // random access
    out.put(in.read(8), 8);  // object type
    const unsigned identified = in.read(1);
    out.put(identified, 1);
    if (identified)
        out.put(in.read(7), 7);  // version and priority
    constexpr unsigned Square = 1;
    constexpr unsigned Extended = 15;
    const unsigned shape = in.read(4);
    // Already short: nothing is saved here, and the build number must give up all 4 bytes.
    if (shape != Extended)
        return payload;
    const unsigned width = in.read(8);
    const unsigned height = in.read(8);
    if (width != 1 || height != 1)
        return std::nullopt;
    out.put(Square, 4);
    out.copy(in);
    if (in.failed() || !out.aligned())
        return std::nullopt;
    return out.bytes();
}

// Xvid's build number with as many fewer of its leading zeros as asked.
std::optional<std::string> shorterBuild(const std::string &payload, std::size_t fewer)
{
    if (payload.compare(0, XvidBuild.size(), XvidBuild) != 0 || payload.size() == XvidBuild.size())
        return std::nullopt;
    const std::string digits = payload.substr(XvidBuild.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // At least one digit must remain and only zeros may go. For "XviD0069" and 2 fewer, the first
    // other digit is at 2, so "XviD69" comes out; 3 fewer is refused.
    if (fewer >= digits.size() || digits.find_first_not_of('0') < fewer)
        return std::nullopt;
    return XvidBuild + digits.substr(fewer);
}

std::size_t startCodesIn(const std::string &bytes)
{
    std::size_t count = 0;
    for (std::size_t at = bytes.find(StartCode); at != std::string::npos;
         at = bytes.find(StartCode, at + 1))
        ++count;
    return count;
}

}  // namespace

std::string headerGroupOf(const std::string &chunkStart)
{
    // A chunk that starts with the picture itself has no headers in front of it.
    if (chunkStart.size() < 4 || chunkStart.compare(0, 3, StartCode) != 0
        || static_cast<unsigned char>(chunkStart[3]) == Picture)
        return {};
    const std::size_t picture = chunkStart.find(StartCode + char(Picture));
    // The bytes passed in must reach as far as the picture's start code, or the answer is empty.
    return picture == std::string::npos ? std::string() : chunkStart.substr(0, picture);
}

// Works in two passes: the first rewrites the visual object and the layer and sums how many bytes
// they grew, the second takes that sum out of the user data. With a long pixel shape that is 4 - 2
// = 2 bytes, with a short one 4. Any step that cannot be done refuses the whole group, so a caller
// never gets one tagged in part.
std::optional<std::string> taggedHeaderGroup(const std::string &group, const ColourTags &tags)
{
    std::vector<Unit> units = unitsOf(group);
    int visualObjects = 0;
    int layers = 0;
    long grown = 0;
    for (Unit &unit : units) {
        std::optional<std::string> rewritten;
        if (unit.code == Picture)
            return std::nullopt;
        if (unit.code == VisualObject) {
            ++visualObjects;
            rewritten = taggedVisualObject(unit.payload, tags);
        } else if (isVideoObjectLayer(unit.code)) {
            ++layers;
            rewritten = shortPixelShape(unit.payload);
        } else {
            continue;
        }
        if (!rewritten)
            return std::nullopt;
        // Signed, since the layer may shrink while the visual object grows, and they may come in
        // either order.
        grown += long(rewritten->size()) - long(unit.payload.size());
        unit.payload = *rewritten;
    }
    // With a second header of either kind it would be unclear which one counts; with none there is
    // nothing to tag.
    if (visualObjects != 1 || layers != 1)
        return std::nullopt;
    for (Unit &unit : units) {
        if (grown > 0 && unit.code == UserData) {
            // One user data unit must spare all the bytes; the saving is not shared between
            // several. Setting grown to 0 leaves later units untouched.
            if (const auto shorter = shorterBuild(unit.payload, std::size_t(grown))) {
                unit.payload = *shorter;
                grown = 0;
            }
        }
    }
    // Without enough zeros the group would be longer than the space it came from.
    if (grown != 0)
        return std::nullopt;
    std::string tagged;
    for (const Unit &unit : units)
        tagged += StartCode + char(unit.code) + unit.payload;
    // The tags' bits must not read as a start code anywhere.
    if (tagged.size() != group.size() || startCodesIn(tagged) != startCodesIn(group))
        return std::nullopt;
    return tagged;
}
