// SPDX-License-Identifier: GPL-3.0-or-later
// Windows folders have no sticky bit: nothing to refuse here.
#include "files/LinkWalk.h"

std::string untrustedLinkIn(const std::string &)
{
    return {};
}
