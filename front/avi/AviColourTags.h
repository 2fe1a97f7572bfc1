// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AVICOLOURTAGS_H
#define AVICOLOURTAGS_H

#include <cstddef>
#include <string>

#include "source/ColourTags.h"

// Writes the tags into every key frame's header group of the video stream
// of an AVI that Xvid wrote (see TaggedHeader.h), in place: each group keeps
// its size, so no chunk, list or index moves. The file is walked chunk
// header by chunk header, through the first RIFF and the OpenDML parts
// (AVIX) of files over 1 GB, and each group is written with one write of its
// own. Either every key frame's group can take the tags, or nothing is
// written. Returns the number of groups tagged.
std::size_t tagAviColours(const std::string &path, const ColourTags &tags);

#endif
