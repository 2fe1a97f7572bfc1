// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLEHEADER_H
#define CONSOLEHEADER_H

#include <optional>
#include <string>
#include <vector>

#include "source/SourceFacts.h"

// The few lines a conversion starts with, in plain words: what is converted
// (its full name, length, picture and sound, as far as FFprobe told) and
// what it becomes (the output's full name, and the picture and rates the
// translated command asks of FFmpeg). Names are shown with their control
// characters made visible; what the command asks is wrapped between its
// parts to keep within an 80-column terminal.
std::vector<std::string> consoleHeader(const std::string &sourcePath,
                                       const std::optional<SourceFacts> &source,
                                       const std::string &targetPath,
                                       const std::vector<std::string> &command);

// The header's last line, once FFmpeg starts: what is shown of FFmpeg's
// messages, how to see all of them, and, when the keyboard reaches FFmpeg,
// how to stop.
std::string messagesNote(bool keyboard);

// The environment variable that asks for FFmpeg's full report on the way.
constexpr const char *FullReportVariable = "VEXOR_FULL_REPORT";

#endif
