#ifndef VISIBLETEXT_H
#define VISIBLETEXT_H

#include <string>

// Text from another program, made safe to show: every control character
// but newline and tab (and DEL) written out as \xNN, so nothing it said can
// move a terminal's cursor, change its colours or hide a line. Other bytes
// stay as they are.
std::string visibleText(const std::string &text);

// The first line of what a program said, made visible; a line ends at a
// newline, and a carriage return just before it is dropped.
std::string visibleFirstLine(const std::string &text);

#endif
