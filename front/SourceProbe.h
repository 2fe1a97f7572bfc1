#ifndef SOURCEPROBE_H
#define SOURCEPROBE_H

#include <optional>
#include <string>

#include "SourceFacts.h"

// The FFprobe that belongs to the FFmpeg at encoderPath: the one beside it.
// Empty when there is none.
std::string probeBeside(const std::string &encoderPath);

// Runs FFprobe once on input and reads what it says; empty when there is no
// FFprobe, or it could not read the input (FFmpeg then says why itself).
std::optional<SourceFacts> probeSource(const std::string &probePath, const std::string &input);

#endif
