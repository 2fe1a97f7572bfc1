// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SYSTEMSTRINGS_H
#define SYSTEMSTRINGS_H

#include <optional>
#include <string>
#include <vector>

// Arguments and environment variables as UTF-8 text on every system, so
// that file names in any language reach FFmpeg intact. On Windows that means
// going through the wide-character calls; elsewhere the bytes pass as they are.

// The arguments the front was started with, without its own name.
std::vector<std::string> programArguments(int argc, char **argv);

std::optional<std::string> environmentVariable(const char *name);
void setEnvironmentVariable(const char *name, const std::string &value);

#ifdef _WIN32
std::wstring toWide(const std::string &text);
std::string toUtf8(const std::wstring &text);
#endif

#endif
