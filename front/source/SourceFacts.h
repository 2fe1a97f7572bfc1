// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOURCEFACTS_H
#define SOURCEFACTS_H

#include <optional>
#include <string>
#include <vector>

// What FFprobe tells about a source video: what the translation fits into
// the handheld's picture, and what the console says about the source.
// Empty strings and zeros mean FFprobe did not say.
struct SourceFacts
{
    // The container's length; empty for a live source or a damaged file.
    std::optional<double> durationSeconds;

    // How many video streams the source holds (a cover picture is one too).
    int videoStreams = 0;

    // The first video stream.
    bool hasVideo = false;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    // The sample (pixel) aspect ratio; 0:0 when unknown or unset.
    int sampleAspectNum = 0;
    int sampleAspectDen = 0;
    // Degrees the picture has to be turned counter-clockwise to stand
    // upright, from its display matrix: 0, 90, 180 or 270.
    int rotation = 0;
    std::string pixelFormat;
    // "progressive", "tt", "bb", "tb" or "bt"; empty when unknown.
    std::string fieldOrder;
    std::string colorTransfer;   // "smpte2084" (PQ), "arib-std-b67" (HLG), "bt709", ...
    std::string colorPrimaries;  // "bt2020", "bt709", ...
    std::string colorSpace;      // the matrix: "bt2020nc", "bt709", "smpte170m", ...
    std::string colorRange;      // "tv", "pc"
    std::string frameRate;       // as FFprobe gives it, "30000/1001"
    // HDR light levels in nits, from the stream's side data as a container
    // (MP4, Matroska) keeps it; 0 when the stream does not say. The peak of
    // the display it was mastered on, and the brightest pixel it holds
    // (its content light level, MaxCLL).
    double masteringPeakNits = 0;
    double contentPeakNits = 0;

    // The first audio stream.
    bool hasAudio = false;
    std::string audioCodec;
    int audioChannels = 0;
    std::string channelLayout;  // "stereo", "5.1(side)", ...
    int sampleRate = 0;
};

// The arguments FFprobe is run with to tell the facts of input, after the
// program's own path; its standard output is what readSourceFacts takes.
std::vector<std::string> sourceProbeArguments(const std::string &input);

// Reads FFprobe's answer (-of flat) to sourceProbeArguments.
SourceFacts readSourceFacts(const std::string &probeOutput);

#endif
