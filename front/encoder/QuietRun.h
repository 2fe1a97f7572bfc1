// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUIETRUN_H
#define QUIETRUN_H

#include <string>
#include <vector>

// Runs program with arguments, showing nothing and reading nothing, and
// tells whether it ended with success.
bool runsQuietly(const std::string &program, const std::vector<std::string> &arguments);

#endif
