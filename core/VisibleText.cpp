/*
 * Escapes control bytes one at a time; the first-line variant cuts the line before escaping, while
 * its line ending is still recognisable.
 */
#include "VisibleText.h"

#include <cstdio>

std::string visibleText(const std::string &text)
{
    std::string visible;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters, breaking UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            visible += escaped;
        } else {
            visible += c;
        }
    }
    return visible;
}

std::string visibleFirstLine(const std::string &text)
{
    std::string line = text.substr(0, text.find('\n'));
    // "ok\r\n" gives "ok", but "ok\r" with no newline keeps its return, shown as \x0d.
    if (!line.empty() && line.back() == '\r' && line.size() < text.size())
        line.pop_back();
    return visibleText(line);
}
