// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOUNDAPART_H
#define SOUNDAPART_H

#include <optional>
#include <string>
#include <vector>

#include "source/SourceFacts.h"

// FFmpeg 5.1 runs every encoder in line on its main thread: while it
// encodes the sound, the picture's encoder and the decoder's queue wait. A
// conversion whose sound is MP3 runs faster as two FFmpegs side by side:
// one encodes the sound to MP3 and writes it to its standard output, the
// other reads that through a pipe beside the source, copies it, and does
// everything else. The file is the same, stream for stream.

// Windows runs a conversion in one FFmpeg still: its console, its Ctrl+C
// and its closing window have not been taught a second one.
#ifdef _WIN32
constexpr bool SoundEncodedApart = false;
#else
constexpr bool SoundEncodedApart = true;
#endif

// The two commands, as FFmpeg's arguments after its path.
struct SoundApartRun
{
    std::vector<std::string> sound;    // writes the MP3 to its standard output
    std::vector<std::string> picture;  // reads it from soundInput, writes the file
};

// The run of arguments (one FFmpeg's, with the file it writes last) in two,
// the picture's reading the MP3 from soundInput, when every option in it is
// one whose place in the two is known, the sound is encoded to MP3, and the
// source has one video stream and sound. Empty otherwise: the arguments then
// run as they are.
std::optional<SoundApartRun> soundApart(const std::vector<std::string> &arguments,
                                        const SourceFacts *source, const std::string &soundInput);

// The two as the user is shown them, as a shell (bash) runs them: the
// picture's command, its descriptor the reading end of a pipe from the
// sound's (picture 8< <(sound)).
std::string shownSoundApart(const std::string &shownSound, const std::string &shownPicture,
                            int descriptor);

#endif
