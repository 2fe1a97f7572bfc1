// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BROKENENCODER_H
#define BROKENENCODER_H

#include <QString>

// Encoders that fail, for the tests of what the user is told.

// Leaves at path something that is not a program the encoder could be:
// "missing" (nothing), "dangling" (a link to nothing), "folder", or "plain"
// (a file that is not executable). True when it is in place.
bool makeBrokenEncoder(const QString &path, const QString &kind);

// An FFmpeg built without libxvid: asked for libxvid it answers as the real
// one does and fails; otherwise it runs the real FFmpeg at realFfmpeg.
bool writeEncoderWithoutLibxvid(const QString &path, const QString &realFfmpeg);

#endif
