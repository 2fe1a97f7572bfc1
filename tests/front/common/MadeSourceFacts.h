// SPDX-License-Identifier: GPL-3.0-or-later
// Facts of a source made for a row of a table: a square-pixel progressive
// video with stereo sound, then changed one fact at a time.
#ifndef MADESOURCEFACTS_H
#define MADESOURCEFACTS_H

#include <QMetaType>

#include "source/SourceFacts.h"

Q_DECLARE_METATYPE(SourceFacts)

// A progressive video of the size given, square pixels, stereo sound.
inline SourceFacts videoFacts(int width, int height)
{
    SourceFacts facts;
    facts.hasVideo = true;
    facts.width = width;
    facts.height = height;
    facts.sampleAspectNum = 1;
    facts.sampleAspectDen = 1;
    facts.fieldOrder = "progressive";
    facts.hasAudio = true;
    facts.audioChannels = 2;
    return facts;
}

// The facts with the pixels num:den wide.
inline SourceFacts withAspect(SourceFacts facts, int num, int den)
{
    facts.sampleAspectNum = num;
    facts.sampleAspectDen = den;
    return facts;
}

// The facts with the rotation given, in degrees.
inline SourceFacts turned(SourceFacts facts, int rotation)
{
    facts.rotation = rotation;
    return facts;
}

// The facts with the colour tags given.
inline SourceFacts withColour(SourceFacts facts, const char *transfer, const char *primaries,
                              const char *matrix, const char *range = "tv")
{
    facts.colorTransfer = transfer;
    facts.colorPrimaries = primaries;
    facts.colorSpace = matrix;
    facts.colorRange = range;
    return facts;
}

// The facts with the pixel format given.
inline SourceFacts withPixelFormat(SourceFacts facts, const char *format)
{
    facts.pixelFormat = format;
    return facts;
}

// The facts with the field order given.
inline SourceFacts withFields(SourceFacts facts, const char *order)
{
    facts.fieldOrder = order;
    return facts;
}

// The facts with the number of sound channels given.
inline SourceFacts withChannels(SourceFacts facts, int channels)
{
    facts.audioChannels = channels;
    return facts;
}

#endif
