// SPDX-License-Identifier: GPL-3.0-or-later
#include "VisibleText.h"

#include <cstdio>

namespace {

// Turns text into a form whose hidden or malformed parts can be seen. One loop, visible(), walks
// the bytes: it copies plain ASCII, measures anything from 0x80 up with sequenceLength(), and
// decodes only what that accepted before looking it up among the invisible formats. What is
// refused comes out as escapes, byte by byte. The public functions differ only in whether newlines
// and tabs survive and in how much of the text they pass on.
std::string escaped(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof(text), "\\x%02X", byte);
    return text;
}

// The length of the well-formed UTF-8 sequence at text[at], 0 if there is
// none: overlong forms, surrogates and values past U+10FFFF are not UTF-8.
std::size_t sequenceLength(const std::string &text, std::size_t at)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    // Only the second byte has a narrower range, and only after four lead bytes. E0 80 80 would be
    // an overlong form, so after E0 it starts at A0; ED A0 80 would be a surrogate, so after ED it
    // ends at 9F.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0)
            low = 0xA0;
        if (first == 0xED)
            high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0)
            low = 0x90;
        if (first == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (at + length > text.size())
        return 0;
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char next = byte(at + index);
        const unsigned char min = index == 1 ? low : 0x80;
        const unsigned char max = index == 1 ? high : 0xBF;
        if (next < min || next > max)
            return 0;
    }
    return length;
}

// The code point of the well-formed sequence of length bytes at text[at].
char32_t codePoint(const std::string &text, std::size_t at, std::size_t length)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    // Indexed by length: the bits of the first byte that belong to the value. For E2 80 AE, E2
    // leaves 2, 80 makes it 0x80 and AE makes it 0x202E.
    static constexpr unsigned char FirstBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = byte(at) & FirstBits[length];
    for (std::size_t index = 1; index < length; ++index)
        value = (value << 6) | (byte(at + index) & 0x3F);
    return value;
}

// Unicode's format characters (general category Cf, as of Unicode 15), the
// line and paragraph separators, first and last of each run.
struct Range
{
    char32_t first;
    char32_t last;
};
constexpr Range InvisibleFormats[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool isInvisibleFormat(char32_t character)
{
    for (const Range &range : InvisibleFormats) {
        if (character >= range.first && character <= range.last)
            return true;
    }
    return false;
}

std::string visible(const std::string &text, bool keepLines)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char first = static_cast<unsigned char>(text[at]);
        if ((first >= 0x20 && first < 0x7F) || (keepLines && (first == '\n' || first == '\t'))) {
            shown += text[at++];
            continue;
        }
        const std::size_t length = first < 0x80 ? 0 : sequenceLength(text, at);
        // U+0080 to U+009F are the C1 controls, CSI among them.
        const bool c1Control =
            length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        // Only one byte is consumed, so decoding starts afresh at the next and a good character
        // after a bad byte still shows. The C1 control C2 85 takes two rounds: C2 is escaped here,
        // then 85, which can start no sequence, giving \xC2\x85.
        if (length == 0 || c1Control) {
            shown += escaped(first);
            ++at;
            continue;
        }
        if (isInvisibleFormat(codePoint(text, at, length))) {
            for (std::size_t index = 0; index < length; ++index)
                shown += escaped(static_cast<unsigned char>(text[at + index]));
            at += length;
            continue;
        }
        shown.append(text, at, length);
        at += length;
    }
    return shown;
}

}  // namespace

std::size_t invisibleFormatLength(const std::string &text, std::size_t at)
{
    if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80)
        return 0;
    const std::size_t length = sequenceLength(text, at);
    return length > 0 && isInvisibleFormat(codePoint(text, at, length)) ? length : 0;
}

std::string visibleText(const std::string &text)
{
    return visible(text, false);
}

std::string visibleLines(const std::string &text)
{
    return visible(text, true);
}

std::string visibleFirstLine(const std::string &text)
{
    std::string line = text.substr(0, text.find('\n'));
    // The line is shorter than the text only if a newline was found. A carriage return that ends
    // the text without one stays, and is shown as \x0D.
    if (!line.empty() && line.back() == '\r' && line.size() < text.size())
        line.pop_back();
    return visibleText(line);
}
