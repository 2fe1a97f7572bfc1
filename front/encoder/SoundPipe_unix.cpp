// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SoundPipe.h"

#include <fcntl.h>
#include <unistd.h>

// Opens both ends close-on-exec in one call, so no child started meanwhile inherits them; when
// that fails, both stay -1 and isOpen() is false.
SoundPipe::SoundPipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
        m_reading = ends[0];
        m_writing = ends[1];
    }
}

SoundPipe::~SoundPipe()
{
    closeReading();
    closeWriting();
}

std::string SoundPipe::readingName() const
{
    return "/proc/self/fd/" + std::to_string(m_reading);
}

void SoundPipe::closeReading()
{
    if (m_reading >= 0)
        close(m_reading);
    // Makes a second close, as by the destructor, do nothing.
    m_reading = -1;
}

void SoundPipe::closeWriting()
{
    if (m_writing >= 0)
        close(m_writing);
    m_writing = -1;
}
