// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows stand-in for FFmpeg writes as its output, and what the
// tests expect to find: whole AVI files, as FFmpeg leaves them when it has
// finished (sizes written, the index after the pictures), since the front
// puts nothing else in place of the user's output.avi.
#ifndef STANDINVIDEO_H
#define STANDINVIDEO_H

#include <string>

namespace StandIn {

// A RIFF chunk: its id, its size, its body padded to an even size.
inline std::string chunk(const std::string &id, const std::string &body)
{
    const auto size = unsigned(body.size());
    std::string made = id
                       + std::string{char(size & 0xff), char((size >> 8) & 0xff),
                                     char((size >> 16) & 0xff), char((size >> 24) & 0xff)};
    return made + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// A whole AVI with these header lists and one chunk of pictures.
inline std::string wholeAvi(const std::string &headerLists)
{
    return chunk("RIFF", "AVI " + chunk("LIST", "hdrl" + headerLists)
                             + chunk("LIST", "movi" + chunk("00dc", "stand-in video\n"))
                             + chunk("idx1", "00dc" + std::string(12, '\0')));
}

// What STANDIN_WRITE=1 writes: a whole AVI that states no length.
inline std::string video()
{
    return wholeAvi({});
}

// What STANDIN_WRITE=avi writes: a whole AVI whose video stream has 99
// frames at 30 per second, 3.30 s.
inline std::string videoOfStatedLength()
{
    auto number = [](unsigned value) {
        return std::string{char(value & 0xff), char((value >> 8) & 0xff),
                           char((value >> 16) & 0xff), char((value >> 24) & 0xff)};
    };
    const std::string streamHeader = "vids" + std::string(16, '\0') + number(1) + number(30)
                                     + number(0) + number(99) + std::string(20, '\0');
    return wholeAvi(chunk("strh", streamHeader));
}

}  // namespace StandIn

#endif
