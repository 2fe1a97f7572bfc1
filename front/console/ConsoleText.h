// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLETEXT_H
#define CONSOLETEXT_H

#include <string>

// What the front writes is UTF-8 inside; these rules decide whether the
// console takes it so, and what it gets when it does not.

// Whether a character set named as nl_langinfo(CODESET) names it ("UTF-8",
// "utf8") is UTF-8; the C locale's "ANSI_X3.4-1968" and "ISO-8859-1" are not.
bool codesetIsUtf8(const std::string &codeset);

// Whether a Windows console output code page is UTF-8 (65001).
bool codePageIsUtf8(unsigned codePage);

// Whether the front's text goes out as UTF-8: to a terminal only when the
// terminal takes UTF-8; to a pipe or a file always, as a program or a log
// reads it there, not a terminal's font, and names stay exact.
bool writesUtf8(bool terminal, bool terminalTakesUtf8);

// The text as the console takes it. UTF-8: as it is, but for invisible
// formatting characters (bidirectional controls and the like, see
// invisibleFormatLength), shown as \xNN as visibleText shows them. Otherwise plain ASCII:
// the punctuation the front writes in its own words becomes its ASCII
// look-alike (an en dash "-", an ellipsis "...", an arrow "->", curved
// quotes straight ones), and every other byte past 0x7F (a name's letters
// in other languages) is shown as \xNN, as visibleText shows control
// characters. An 8-bit terminal would otherwise take a UTF-8 byte from 0x80
// to 0x9F for a C1 control, which cuts a title's escape sequence short and
// leaves the rest of it on the screen. Control characters pass: the
// console's own sequences are made with them.
std::string consoleText(const std::string &text, bool utf8);

#endif
