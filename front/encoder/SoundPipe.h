// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOUNDPIPE_H
#define SOUNDPIPE_H

#include <string>

// The pipe a run's sound goes through when it is encoded apart (see
// SoundApart): open from before the command is shown, which names its
// reading end, until the run is over. The sound's FFmpeg writes the MP3 to
// it as its standard output; the picture's FFmpeg opens the reading end by
// its name, keeping its standard input the terminal's, so that its keys
// (q) still reach it. Windows has none (see SoundEncodedApart).
class SoundPipe
{
public:
    SoundPipe();
    ~SoundPipe();
    SoundPipe(const SoundPipe &) = delete;
    SoundPipe &operator=(const SoundPipe &) = delete;

    bool isOpen() const { return m_reading >= 0; }
    // The name FFmpeg opens the reading end by: /proc/self/fd/N, whose N it
    // inherits.
    std::string readingName() const;
    // Closed on exec, both; the runner lets the one child that needs each
    // keep it, and closes its own once they are started.
    int reading() const { return m_reading; }
    int writing() const { return m_writing; }
    void closeReading();
    void closeWriting();

private:
    int m_reading = -1;
    int m_writing = -1;
};

#endif
