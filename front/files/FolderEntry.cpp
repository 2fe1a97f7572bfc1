// SPDX-License-Identifier: GPL-3.0-or-later
// Names compared letter by letter, in lower case.
#include "files/FolderEntry.h"

#include <algorithm>

#include <locale>

namespace {

// The letters of a UTF-8 name, a byte that starts no letter taken as one
// of its own (above the letters' range, so it equals only itself).
std::u32string lettersOf(const std::string &name)
{
    std::u32string letters;
    for (std::string::size_type at = 0; at < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[at]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xe  ? 3
                           : (lead >> 3) == 0x1e ? 4
                                                 : 0;
        char32_t letter = length == 1   ? lead
                          : length == 2 ? lead & 0x1f
                          : length == 3 ? lead & 0x0f
                                        : lead & 0x07;
        bool whole = length > 0 && at + length <= name.size();
        for (int next = 1; whole && next < length; ++next) {
            const unsigned char follower = static_cast<unsigned char>(name[at + next]);
            whole = (follower >> 6) == 0x2;
            letter = (letter << 6) | (follower & 0x3f);
        }
        if (!whole) {
            letters += char32_t(0x110000 + lead);
            ++at;
            continue;
        }
        letters += letter;
        at += length;
    }
    return letters;
}

// Small letters for capitals: ASCII and Latin-1 as everywhere, the rest by
// the C library's table, read in a UTF-8 locale whatever the user's is.
char32_t lowered(char32_t letter)
{
    if (letter < 0x80)
        return letter >= 'A' && letter <= 'Z' ? letter + 32 : letter;
    if (letter >= 0xc0 && letter <= 0xde && letter != 0xd7)
        return letter + 32;
    if (letter >= 0x110000)
        return letter;
    static const std::locale utf8 = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception &) {
            return std::locale::classic();
        }
    }();
    if (letter > 0xffff && sizeof(wchar_t) < 4)
        return letter;
    return static_cast<char32_t>(
        std::use_facet<std::ctype<wchar_t>>(utf8).tolower(static_cast<wchar_t>(letter)));
}

}  // namespace

bool equalIgnoringCase(const std::string &one, const std::string &other)
{
    const std::u32string a = lettersOf(one);
    const std::u32string b = lettersOf(other);
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [](char32_t x, char32_t y) { return lowered(x) == lowered(y); });
}

std::optional<std::string> entryNamed(const std::string &name,
                                      const std::vector<std::string> &listing)
{
    if (std::find(listing.begin(), listing.end(), name) != listing.end())
        return name;
    std::optional<std::string> found;
    for (const std::string &entry : listing) {
        if (!equalIgnoringCase(entry, name))
            continue;
        if (found)
            return std::nullopt;
        found = entry;
    }
    return found;
}
