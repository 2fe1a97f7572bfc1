// SPDX-License-Identifier: GPL-3.0-or-later
// The rule for following a link someone else may have planted.
#include "files/LinkTrust.h"

namespace {

constexpr unsigned StickyBit = 01000;
constexpr unsigned OthersMayWrite = 00002;

}  // namespace

bool linkMayBeFollowed(const LinkPlace &place, unsigned long user)
{
    const bool shared =
        (place.folderMode & StickyBit) != 0 && (place.folderMode & OthersMayWrite) != 0;
    return !shared || place.linkOwner == user || place.linkOwner == place.folderOwner;
}
