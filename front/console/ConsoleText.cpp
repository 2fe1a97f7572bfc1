// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "VisibleText.h"

namespace {

// Punctuation written the way an ASCII console can show it.
struct LookAlike
{
    const char *utf8;
    const char *ascii;
};

// Each entry is a single character, and no UTF-8 sequence is the start of another, so the order of
// the entries doesn't matter to the search.
constexpr LookAlike LookAlikes[] = {
    {"\u2010", "-"},   {"\u2011", "-"},  {"\u2012", "-"},   {"\u2013", "-"},  {"\u2014", "-"},
    {"\u2015", "-"},   {"\u2212", "-"},  {"\u2026", "..."}, {"\u2018", "'"},  {"\u2019", "'"},
    {"\u201A", "'"},   {"\u2032", "'"},  {"\u201C", "\""},  {"\u201D", "\""}, {"\u201E", "\""},
    {"\u2033", "\""},  {"\u00AB", "<<"}, {"\u00BB", ">>"},  {"\u2190", "<-"}, {"\u2192", "->"},
    {"\u2194", "<->"}, {"\u21D0", "<="}, {"\u21D2", "=>"},  {"\u00A0", " "},  {"\u2009", " "},
    {"\u202F", " "},   {"\u00D7", "x"},  {"\u2022", "*"},
};

std::string escaped(unsigned char byte)
{
    // An escape takes four characters and the closing null, so eight bytes always hold it.
    char text[8];
    std::snprintf(text, sizeof(text), "\\x%02X", byte);
    return text;
}

}  // namespace

bool codesetIsUtf8(const std::string &codeset)
{
    std::string name;
    for (const char character : codeset) {
        // Hyphens and underscores are dropped and case is folded, so "utf-8" and "UTF_8" both
        // become "UTF8", while "ISO-8859-1" becomes "ISO88591" and fails.
        if (character != '-' && character != '_')
            name += char(std::toupper(static_cast<unsigned char>(character)));
    }
    return name == "UTF8";
}

bool codePageIsUtf8(unsigned codePage)
{
    return codePage == 65001;
}

bool writesUtf8(bool terminal, bool terminalTakesUtf8)
{
    return !terminal || terminalTakesUtf8;
}

std::string consoleText(const std::string &text, bool utf8)
{
    // Plain ASCII, empty text included, is returned unchanged on either kind of console.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    std::string shown;
    shown.reserve(text.size() * 2);
    // Each branch moves the position on by what it consumed, so the loop has no step of its own.
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            shown += text[at++];
            continue;
        }
        // Whatever put a name here without making it visible: nothing may
        // turn the rest of the line around, on any console.
        if (const std::size_t length = invisibleFormatLength(text, at)) {
            for (std::size_t index = 0; index < length; ++index)
                shown += escaped(static_cast<unsigned char>(text[at + index]));
            at += length;
            continue;
        }
        // Copied byte by byte: the later bytes of a character come through here in their own
        // turns.
        if (utf8) {
            shown += text[at++];
            continue;
        }
        const auto match =
            std::find_if(std::begin(LookAlikes), std::end(LookAlikes), [&](const LookAlike &look) {
                // Near the end of the text the compared piece is shorter than the entry, which
                // counts as unequal, so nothing is read past the end.
                return text.compare(at, std::char_traits<char>::length(look.utf8), look.utf8) == 0;
            });
        if (match != std::end(LookAlikes)) {
            shown += match->ascii;
            at += std::char_traits<char>::length(match->utf8);
        } else {
            // Only one byte is consumed, so a two-byte letter such as C3 A9 comes out as \xC3\xA9
            // in two turns.
            shown += escaped(byte);
            ++at;
        }
    }
    return shown;
}
