// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VISIBLETEXT_H
#define VISIBLETEXT_H

#include <string>

// Text from outside (a file name, a tag, a line of FFmpeg's) made safe to
// print on a terminal: control characters, C1 controls, invisible
// formatting characters (see invisibleFormatLength) and bytes that are not
// UTF-8 are shown as \xNN, so that a name can never send the terminal a
// sequence of its own, nor turn the rest of the line around or hide a
// letter. Everything else, other languages included, passes.
std::string visibleText(const std::string &text);

// The length of the UTF-8 character at text[at] when it is one that
// changes how text around it is shown, or takes no room, while showing
// nothing: the bidirectional controls (U+202A..U+202E, U+2066..U+2069, the
// marks U+200E/F and U+061C), the other format characters (Unicode's Cf:
// U+00AD, U+200B..U+200D, U+2060..U+2064, U+FEFF, the tag characters ...)
// and the line and paragraph separators U+2028/9; else 0.
std::size_t invisibleFormatLength(const std::string &text, std::size_t at);

// The same for what a program said over several lines: its newlines and
// tabs are kept.
std::string visibleLines(const std::string &text);

// The first line of what a program said, made visible; a line ends at a
// newline, and a carriage return just before it is dropped.
std::string visibleFirstLine(const std::string &text);

#endif
