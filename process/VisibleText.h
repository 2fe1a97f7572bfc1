#ifndef VISIBLETEXT_H
#define VISIBLETEXT_H

#include <string>

// Text from outside (a file name, a tag, a line of FFmpeg's) made safe to
// print on a terminal: control characters, C1 controls and bytes that are
// not UTF-8 are shown as \xNN, so that a name can never send the terminal a
// sequence of its own. Everything else, other languages included, passes.
std::string visibleText(const std::string &text);

// The same for what a program said over several lines: its newlines and
// tabs are kept.
std::string visibleLines(const std::string &text);

// The first line of what a program said, made visible; a line ends at a
// newline, and a carriage return just before it is dropped.
std::string visibleFirstLine(const std::string &text);

#endif
