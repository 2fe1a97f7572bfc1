// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOURCEPROBE_H
#define SOURCEPROBE_H

#include <optional>
#include <string>
#include <vector>

#include "source/SourceFacts.h"

// The FFprobe that belongs to the FFmpeg at encoderPath: the one beside it.
// Empty when there is none.
std::string probeBeside(const std::string &encoderPath);

// Runs FFprobe once on input and reads what it says; empty when there is no
// FFprobe, or it could not read the input (FFmpeg then says why itself).
std::optional<SourceFacts> probeSource(const std::string &probePath, const std::string &input);

// When the source's stream does not say whether it is interlaced, a short
// look at its start with the real FFmpeg at encoderPath fills it in.
void lookAtFieldsIfUnsaid(const std::string &encoderPath, const std::string &input,
                          SourceFacts &facts);

// What command (a program's path and its arguments) writes to its standard
// output; empty when it could not start or did not end well. Each system
// has its own.
std::optional<std::string> programOutput(const std::vector<std::string> &command);
bool isRegularFile(const std::string &path);

#endif
