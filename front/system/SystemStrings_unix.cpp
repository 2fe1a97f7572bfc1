// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SystemStrings.h"

#include <cstdlib>

// Passes arguments and environment variables on byte for byte; an unset variable gives no value,
// one set to nothing an empty string.
std::vector<std::string> programArguments(int argc, char **argv)
{
    // With argc 0 there is no name to skip.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> environmentVariable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void setEnvironmentVariable(const char *name, const std::string &value)
{
    setenv(name, value.c_str(), 1);
}
