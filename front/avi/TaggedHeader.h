// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TAGGEDHEADER_H
#define TAGGEDHEADER_H

#include <optional>
#include <string>

#include "source/ColourTags.h"

// Xvid repeats its stream headers at every key frame, in front of the
// picture: visual object sequence, visual object, video object, video object
// layer and its own user data ("XviD0069"), then the picture (00 00 01 b6).
// That header group is all there is to tag: AVI has no place for colours.

// The header group at the start of a video chunk: the bytes up to the
// picture's start code, when the chunk starts with stream headers; else empty.
std::string headerGroupOf(const std::string &chunkStart);

// The header group with tags written into its visual object header, in the
// same number of bytes, so that nothing around it moves: the 4 bytes the
// tags take are won back from the layer's pixel shape, written 1:1 in the
// long form (16 bits more than its short code), and from the leading zeros
// of Xvid's build number, which decoders read as a number. Empty when the
// group is not one that can be rewritten so: another layout, tags already
// there, another pixel shape, no zeros to spare.
std::optional<std::string> taggedHeaderGroup(const std::string &group, const ColourTags &tags);

#endif
