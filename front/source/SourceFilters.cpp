// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SourceFilters.h"

#include <algorithm>
#include <cmath>

#include "source/SoundMixdown.h"
#include "source/ToneMapping.h"

namespace {

using Steps = std::vector<std::string>;

// FFmpeg's field orders say which field is shown first: "tb" is coded top
// first but shown bottom first.
std::string firstFieldOf(const SourceFacts &facts)
{
    if (facts.fieldOrder == "tt" || facts.fieldOrder == "bt")
        return "tff";
    if (facts.fieldOrder == "bb" || facts.fieldOrder == "tb")
        return "bff";
    return {};
}

// The matrix the source's colours are written in, as FFmpeg's scale names
// it, when it is not the BT.601 one SD players assume; empty otherwise. An
// untagged source is taken as BT.601, as the classic command always took it.
std::string wideMatrixOf(const SourceFacts &facts)
{
    if (facts.colorSpace == "bt709")
        return "bt709";
    if (facts.colorSpace == "bt2020nc" || facts.colorSpace == "bt2020c")
        return "bt2020";
    return {};
}

int nearestEven(double value)
{
    return std::max(2, int(std::lround(value / 2)) * 2);
}

struct Fit
{
    int width = 0;
    int height = 0;
};

// The largest size of the source's shape that fits into width x height.
Fit fitInto(const DisplaySize &shown, int width, int height)
{
    if (shown.width <= 0 || shown.height <= 0)
        return {width, height};
    if (shown.width * height >= shown.height * width)
        return {width, std::min(height, nearestEven(width * shown.height / shown.width))};
    return {std::min(width, nearestEven(height * shown.width / shown.height)), height};
}

bool hasSquarePixels(const SourceFacts &facts)
{
    return facts.sampleAspectNum <= 0 || facts.sampleAspectDen <= 0
           || facts.sampleAspectNum == facts.sampleAspectDen;
}

// Where the picture is placed in its bars: the multiple of 8 nearest the
// middle, the lower of two. The encoder codes the picture in blocks of 8x8;
// a block that holds both the still black bar and the moving picture needs
// bits in every frame, and the picture's edge then rings. On the block grid
// a 16:9 clip gained 0.002 SSIM and 0.3 dB at 150 kbit/s, a portrait clip
// 0.007 SSIM, for a picture at most 4 pixels off the middle.
int offsetOnBlockGrid(int room)
{
    return (room / 2 + 3) / 8 * 8;
}

}  // namespace

bool isFullRange(const SourceFacts &facts)
{
    return facts.colorRange == "pc" || facts.pixelFormat.rfind("yuvj", 0) == 0;
}

bool isHdr(const SourceFacts &facts)
{
    return facts.colorTransfer == "smpte2084" || facts.colorTransfer == "arib-std-b67";
}

bool endsInBt601Matrix(const SourceFacts &facts)
{
    const std::string &matrix = facts.colorSpace;
    return isHdr(facts) || !wideMatrixOf(facts).empty() || matrix.empty() || matrix == "smpte170m"
           || matrix == "bt470bg";
}

DisplaySize displaySizeOf(const SourceFacts &facts)
{
    if (facts.width <= 0 || facts.height <= 0)
        return {};
    DisplaySize size{double(facts.width), double(facts.height)};
    if (!hasSquarePixels(facts))
        size.width = size.width * facts.sampleAspectNum / facts.sampleAspectDen;
    if (facts.rotation == 90 || facts.rotation == 270)
        std::swap(size.width, size.height);
    return size;
}

SourceFilters sourceFilters(const SourceFacts &facts, int width, int height)
{
    SourceFilters filters;
    filters.audioChannels = mixdownChannels(facts);
    if (!facts.hasVideo || width <= 0 || height <= 0)
        return filters;

    Steps &video = filters.video;
    if (const std::string firstField = firstFieldOf(facts); !firstField.empty())
        video.push_back("bwdif=mode=send_frame:parity=" + firstField + ":deint=all");

    const Fit fit = fitInto(displaySizeOf(facts), width, height);
    const bool padded = fit.width != width || fit.height != height;
    // The colours are brought to SD's once the picture is small: FFmpeg's
    // scaler converts a matrix or range at a cost per pixel that, done on
    // a 1080p picture, came to twice the cost of making it small.
    std::string colours;
    if (!isHdr(facts)) {
        if (const std::string matrix = wideMatrixOf(facts); !matrix.empty())
            colours += ":in_color_matrix=" + matrix + ":out_color_matrix=bt601";
        if (isFullRange(facts))
            colours += ":in_range=pc:out_range=tv";
    }
    // Otherwise the classic -s makes the picture as it always did.
    if (!padded && hasSquarePixels(facts) && !isHdr(facts) && colours.empty())
        return filters;

    video.push_back("scale=" + std::to_string(fit.width) + ":" + std::to_string(fit.height));
    if (!colours.empty())
        video.push_back("scale=" + colours.substr(1));
    if (isHdr(facts)) {
        // After the picture is made small, where it costs least.
        const Steps mapping = toneMappingSteps(facts);
        video.insert(video.end(), mapping.begin(), mapping.end());
    }
    video.push_back("setsar=1");
    if (padded)
        video.push_back("pad=" + std::to_string(width) + ":" + std::to_string(height) + ":"
                        + std::to_string(offsetOnBlockGrid(width - fit.width)) + ":"
                        + std::to_string(offsetOnBlockGrid(height - fit.height)) + ":black");
    return filters;
}
