/*
 * Makes text fit to show on a terminal: control characters and bytes that are not well-formed
 * UTF-8 come out as \xNN, the rest unchanged. visible walks the text and asks sequenceLength about
 * bytes from 0x80 up; the public functions choose whether line breaks and tabs stay. Backslashes
 * are not escaped, so the result cannot be turned back for certain.
 */
#include "VisibleText.h"

#include <cstdio>

namespace {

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
    // These bounds hold for the second byte only. ED A0 80, a surrogate, fails because ED lowers
    // high to 0x9F; E0 80 80, an overlong form, fails because E0 raises low to 0xA0.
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
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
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
        const bool c1Control = length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        // Only one byte is escaped before looking again, so a good character after a broken start
        // survives: C3 41 shows as \xC3A. The C1 control C2 9B becomes \xC2\x9B, as 9B cannot
        // begin a sequence.
        if (length == 0 || c1Control) {
            shown += escaped(first);
            ++at;
            continue;
        }
        shown.append(text, at, length);
        at += length;
    }
    return shown;
}

} // namespace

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
    // The shorter size shows that a newline was cut off. "ab\r\n" gives "ab", while a lone "ab\r"
    // keeps its return and shows as ab\x0D.
    if (!line.empty() && line.back() == '\r' && line.size() < text.size())
        line.pop_back();
    return visibleText(line);
}
