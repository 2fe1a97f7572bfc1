// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a link on a path that must not be followed.
#ifndef LINKWALK_H
#define LINKWALK_H

#include <string>

// The first link on path, from its first folder to its last name, that the
// user may not follow (see linkMayBeFollowed): path up to that link, as
// given; empty when there is none. Each folder is looked at as the system
// reaches it through the links before; a link's own target is not walked
// name by name. Windows has no such folders: always empty there.
std::string untrustedLinkIn(const std::string &path);

#endif
