// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SoundPipe.h"

// Windows runs a conversion in one FFmpeg (see SoundEncodedApart).
SoundPipe::SoundPipe() = default;
SoundPipe::~SoundPipe() = default;

std::string SoundPipe::readingName() const
{
    return {};
}

void SoundPipe::closeReading() {}
void SoundPipe::closeWriting() {}
